#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

namespace TestSupport {

QString sandboxDir()
{
    return QString::fromLocal8Bit(qgetenv("TARVEX_TEST_SANDBOX"));
}

QString makeTempDir(const QString &hint)
{
    const QString dir = sandboxDir() + "/" + hint + "-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(dir);
    return dir;
}

QString sourceDir()
{
    return QStringLiteral(TARVEX_SOURCE_DIR);
}

QString sharedDataDir()
{
    // shared/ lies beside the checkout; a worktree may sit a level deeper.
    QDir dir(sourceDir());
    for (int up = 0; up < 4; ++up) {
        if (QDir(dir.filePath("shared/data")).exists())
            return QDir(dir.filePath("shared/data")).absolutePath();
        if (!dir.cdUp())
            break;
    }
    return QDir(sourceDir() + "/../shared/data").absolutePath();
}

QString runPython(const QString &script, const QStringList &args, bool *ok)
{
    QProcess p;
    p.start("/usr/bin/python3", QStringList{"-c", script} + args);
    const bool finished = p.waitForFinished(120000);
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        std::fprintf(stderr, "python3: %s\n", err.constData());
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace TestSupport
