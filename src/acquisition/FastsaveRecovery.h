#pragma once

#include <QString>
#include <QStringList>

// What a fast-save run that never ended leaves behind, found and mended at the next start.
//
// While a run writes, a marker file in the folder of its file path (".fastsave-<pid>.run") names
// every file and folder the run writes to, one absolute path a line; the run removes it when it
// ends. A marker whose process is gone belongs to a run that was killed: its one-file layout file
// loses a torn last row (the bytes after the last line end, a row that was never counted as
// written), its per-frame folders lose the run's temporary files (frames whose rename never
// came), and the marker goes. Whole rows and complete frame files are never touched.
namespace FastsaveRecovery {

// The marker of the run of process pid.
QString markerName(qint64 pid);

struct Outcome
{
    int runs = 0;               // markers of ended processes found
    int temporariesRemoved = 0; // temporary frame files removed
    int filesTrimmed = 0;       // one-file layout files whose torn last row was cut
    long long bytesTrimmed = 0;
    QStringList problems;       // what could not be mended, with the cause
};

// Mends the runs of processes that are gone whose markers lie in folder; markers of this process
// and of live ones are left alone. Logs what it mended.
Outcome recoverFolder(const QString &folder);

} // namespace FastsaveRecovery
