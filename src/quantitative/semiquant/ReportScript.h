#pragma once

#include <QString>

// The report script beside the program ("pdf.sh" in the application folder), which turns the
// description file and the POD table into the operator's report. It is started without arguments,
// with the program's environment and working folder, and waited for; one that runs past the wait
// is ended. Its outcome is logged only: the model is complete without a report.
namespace ReportScript {

enum class Outcome { Finished, Missing, NotStarted, Failed, Ended };

// The script's path in the application folder.
QString path();
// The nominal wait for the script, before the shared scaling of fixed waits.
constexpr int NominalWaitMs = 120000;

// Runs the script at path and waits at most waitMs for it.
Outcome run(const QString &path, int waitMs);

} // namespace ReportScript
