/*
 * Mends what killed runs left in a folder. recoverFolder goes through the markers there by the
 * process number in their names; once processGone confirms that the process has ended, it hands
 * the folders the marker names to removeTemporaries and the files to trimTornRow. Both add to one
 * shared Outcome, whose problems list also decides whether the marker may go. The process check
 * has to come first, since a live writer may still be using the same files.
 */
#include "acquisition/FastsaveRecovery.h"

#include "app/AppendFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A process that does not exist any more; one that exists but is not ours to signal still runs.
bool processGone(qint64 pid)
{
    // For kill, 0 and negative numbers address process groups, not one process. A marker number
    // too large for qint64 also arrives here as 0 and so counts as not gone.
    if (pid <= 0 || pid == qint64(::getpid()))
        return false;
    // Signal 0 delivers nothing and only tests for the process. A refusal for lack of permission
    // sets EPERM, not ESRCH, so that process counts as running.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void removeTemporaries(const QString &folder, qint64 pid, FastsaveRecovery::Outcome *outcome)
{
    // The temporary names of the replacement files of that process: "<target>.tmp-<pid>-<n>".
    const QString pattern = QStringLiteral("*.tmp-%1-*").arg(pid);
    const QRegularExpression exact(QStringLiteral("\\.tmp-%1-[0-9]+$").arg(pid));
    QDir dir(folder);
    for (const QString &name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        // The wildcard lets anything follow the pid: for pid 12 it accepts both a.csv.tmp-12-3 and
        // a.csv.tmp-12-old, and only the first passes here.
        if (!exact.match(name).hasMatch())
            continue;
        if (dir.remove(name))
            ++outcome->temporariesRemoved;
        else
            outcome->problems << dir.filePath(name) + ": not removed";
    }
}

void trimTornRow(const QString &path, FastsaveRecovery::Outcome *outcome)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    AppendFile file;
    QString error;
    // The trim is tried only on a file that opened, so error holds the cause from whichever call
    // failed.
    if (!file.open(path, &error) || !file.trimTornRow(&error)) {
        outcome->problems << error;
        return;
    }
    if (file.trimmedBytes() > 0) {
        ++outcome->filesTrimmed;
        outcome->bytesTrimmed += file.trimmedBytes();
    }
}

} // namespace

namespace FastsaveRecovery {

QString markerName(qint64 pid)
{
    return QStringLiteral(".fastsave-%1.run").arg(pid);
}

Outcome recoverFolder(const QString &folder)
{
    Outcome outcome;
    if (folder.isEmpty())
        return outcome;
    QDir dir(folder);
    if (!dir.exists())
        return outcome;
    static const QRegularExpression markerForm(QStringLiteral("^\\.fastsave-([0-9]+)\\.run$"));
    for (const QString &name : dir.entryList({QStringLiteral(".fastsave-*.run")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = markerForm.match(name);
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (!processGone(pid))
            continue;
        ++outcome.runs;
        QFile marker(dir.filePath(name));
        if (!marker.open(QIODevice::ReadOnly)) {
            outcome.problems << marker.fileName() + ": " + marker.errorString();
            continue;
        }
        QStringList paths;
        for (const QByteArray &line : marker.readAll().split('\n')) {
            const QString path = QFile::decodeName(line);
            if (!path.isEmpty() && !paths.contains(path))
                paths << path;
        }
        marker.close();
        // Taken per marker, so a problem with an earlier run does not keep this one's marker. A
        // named path that no longer exists adds no problem.
        const int problemsBefore = outcome.problems.size();
        for (const QString &path : paths) {
            const QFileInfo info(path);
            if (info.isDir())
                removeTemporaries(path, pid, &outcome);
            else if (info.isFile())
                trimTornRow(path, &outcome);
        }
        // Kept while something could not be mended, so the next start tries again.
        if (outcome.problems.size() == problemsBefore && !marker.remove())
            outcome.problems << marker.fileName() + ": " + marker.errorString();
    }
    if (outcome.runs > 0)
        qWarning().noquote() << "fast save:" << outcome.runs << "run(s) in" << folder
                             << "ended without closing: removed" << outcome.temporariesRemoved
                             << "temporary frame file(s), cut" << outcome.bytesTrimmed << "bytes of torn rows from"
                             << outcome.filesTrimmed << "file(s)";
    for (const QString &problem : outcome.problems)
        qWarning().noquote() << "fast save: not mended:" << problem;
    return outcome;
}

} // namespace FastsaveRecovery
