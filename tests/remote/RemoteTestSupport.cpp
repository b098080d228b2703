/*
 * Runs a Python child process for C++ tests and turns its newline-separated JSON output into a
 * list of events. A start call connects the output handlers and spawns the process; the waits then
 * pump the Qt event loop so that those handlers run. Event queries and waits read the one list the
 * output handler fills, so a start call has to come first.
 */
#include "RemoteTestSupport.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#include <cstdio>

namespace RemoteTest {

QString schemaPath()
{
    return TestSupport::sourceDir() + "/src/remote/veltraRemote.proto";
}

QString pythonProtoDir()
{
    static QString dir;
    // Only a successful run is cached: after a failure dir stays empty, the caller gets an empty
    // string, and the next call runs protoc again.
    if (!dir.isEmpty())
        return dir;
    const QString out = TestSupport::makeTempDir("python-proto");
    QProcess protoc;
    protoc.start("protoc", {"--proto_path=" + QFileInfo(schemaPath()).absolutePath(), "--python_out=" + out,
                            QFileInfo(schemaPath()).absoluteFilePath()});
    if (!protoc.waitForFinished(60000) || protoc.exitCode() != 0) {
        std::fprintf(stderr, "protoc failed: %s\n", protoc.readAllStandardError().constData());
        return QString();
    }
    dir = out;
    return dir;
}

bool waitFor(const std::function<bool()> &done, int ceilingMs)
{
    QDeadlineTimer deadline(ceilingMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // ceiling of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Outside a running event loop, processEvents() does not carry out deleteLater(), so those
        // deletions are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

PythonPeer::~PythonPeer()
{
    // The process must end here, while pending, received and stderrText still exist: they are
    // declared after process, so they are destroyed before it, and its output handlers write to
    // them.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
}

bool PythonPeer::start(const QStringList &args)
{
    const QString protoDir = pythonProtoDir();
    if (protoDir.isEmpty())
        return false;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { collect(); });
    QObject::connect(&process, &QProcess::readyReadStandardError,
                     [this] { stderrText += QString::fromUtf8(process.readAllStandardError()); });
    // The proto folder goes in second, after the mode: {"client", "5000", steps} reaches the
    // script as client, folder, 5000, steps. args must not be empty.
    process.start("/usr/bin/python3",
                  QStringList{TestSupport::sourceDir() + "/tests/remote/remote_peer.py", args.first(), protoDir}
                      + args.mid(1));
    return process.waitForStarted(30000);
}

bool PythonPeer::startClient(quint16 port, const QJsonArray &steps)
{
    return start({"client", QString::number(port), QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))});
}

bool PythonPeer::startServer(const QJsonArray &steps)
{
    return start({"server", QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))});
}

void PythonPeer::collect()
{
    pending += process.readAllStandardOutput();
    int end;
    // A read may stop in the middle of a line. Only complete lines are taken, and the tail stays
    // in pending until the next call supplies its newline.
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            received.append(doc.object());
        else
            std::fprintf(stderr, "peer: %s\n", line.constData());
    }
}

bool PythonPeer::finish(int ceilingMs)
{
    const bool ended = waitFor([this] { return process.state() == QProcess::NotRunning; }, ceilingMs);
    // Picks up output that arrived with the exit but was not yet delivered through the signal.
    collect();
    if (!stderrText.isEmpty())
        std::fprintf(stderr, "peer stderr: %s\n", stderrText.toUtf8().constData());
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QJsonObject PythonPeer::waitEvent(const QString &kind, int ceilingMs)
{
    QJsonObject found;
    auto look = [&] {
        for (const QJsonObject &e : received) {
            if (e.value("event").toString() == kind) {
                found = e;
                return true;
            }
        }
        return false;
    };
    waitFor(
        [&] {
            if (look())
                return true;
            // A peer that has ended sends nothing more, so its last output is searched once and
            // the wait stops; found stays empty if the event never came.
            if (process.state() == QProcess::NotRunning) {
                collect();
                look();
                return true;
            }
            return false;
        },
        ceilingMs);
    return found;
}

QList<QJsonObject> PythonPeer::events() const
{
    return received;
}

QList<QJsonObject> PythonPeer::eventsOf(const QString &kind) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &e : received) {
        if (e.value("event").toString() == kind)
            out.append(e);
    }
    return out;
}

void PythonPeer::closeInput()
{
    process.closeWriteChannel();
}

void PythonPeer::proceed()
{
    process.write("go\n");
    process.waitForBytesWritten();
}

QByteArray pythonHeader(qint64 length, int commandId, const QByteArray &magic)
{
    bool ok = false;
    // The format has no implicit alignment, so it gives 11 + 5 + 8 + 4 + 4 = 32 bytes,
    // little-endian. The 10-letter default magic is padded with one zero byte to fill its 11. Hex
    // carries the binary result through Python's text output.
    const QString hex = TestSupport::runPython(
        "import struct,sys\n"
        "sys.stdout.write(struct.pack('<11s5xqi4x', sys.argv[1].encode(), int(sys.argv[2]), int(sys.argv[3])).hex())\n",
        {QString::fromLatin1(magic), QString::number(length), QString::number(commandId)}, &ok);
    return ok ? QByteArray::fromHex(hex.toLatin1()) : QByteArray();
}

} // namespace RemoteTest
