#pragma once

#include <QString>
#include <QStringList>

#include <vector>
class QProcess;

// Helpers shared by every test program.
namespace TestSupport {
// The private temporary folder this test program runs in (HOME and the XDG folders lie below it).
QString sandboxDir();
// A fresh empty folder below the sandbox.
QString makeTempDir(const QString &hint = QString("tmp"));
// The project's source folder and the shared data folder beside the project.
QString sourceDir();
QString sharedDataDir();
// Runs /usr/bin/python3 with the script text and arguments; returns its standard
// output, and sets *ok to whether it exited 0 (stderr goes to the test log).
QString runPython(const QString &script, const QStringList &args = QStringList(), bool *ok = nullptr);
// Writes the values one a line with 17 significant digits, so Python reads them bit for bit; returns the path.
QString writeNumbers(const QString &path, const std::vector<double> &values);
// Runs the script and returns every whitespace-separated number it prints
// ("nan", "inf" and "-inf" included); empty when the script fails.
std::vector<double> pythonNumbers(const QString &script, const QStringList &args = QStringList());
// Starts socat with two linked raw pseudo-terminals, reachable as dir + "/a" and
// dir + "/b" (returned in *endA and *endB); false when they did not appear. The
// pair lives as long as the process runs.
bool startPtyPair(QProcess &socat, const QString &dir, QString *endA, QString *endB);
}
