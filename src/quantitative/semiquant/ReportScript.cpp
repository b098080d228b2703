/*
 * Runs the report script as a child process and turns each way it can end into an Outcome. The
 * call blocks until the script finishes or the wait runs out.
 */
#include "quantitative/semiquant/ReportScript.h"

#include "app/AppPaths.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace ReportScript {

QString path()
{
    return AppPaths::shippedFile(QStringLiteral("pdf.sh"));
}

Outcome run(const QString &scriptPath, int waitMs)
{
    if (!QFileInfo(scriptPath).isFile()) {
        qInfo() << "report script not found:" << scriptPath;
        return Outcome::Missing;
    }
    QProcess process;
    process.setProgram(scriptPath);
    // The script's output goes straight to the program's own output channels, so nothing has to be
    // read here.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted()) {
        qWarning() << "report script not started:" << scriptPath << process.errorString();
        return Outcome::NotStarted;
    }
    if (!process.waitForFinished(waitMs)) {
        qWarning() << "report script ran past" << waitMs << "ms and is ended:" << scriptPath;
        process.kill();
        // kill() only requests the end; this waits for it before the QProcess is destroyed.
        process.waitForFinished();
        return Outcome::Ended;
    }
    // A crash is tested first because the exit code means something only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << "report script failed:" << scriptPath << "exit code" << process.exitCode();
        return Outcome::Failed;
    }
    return Outcome::Finished;
}

} // namespace ReportScript
