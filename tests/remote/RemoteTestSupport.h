#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

#include <functional>

// Helpers of the remote-control tests: the Python classes generated from the
// schema, the independent Python peer, and waits that keep the event loop running.
namespace RemoteTest {

// The folder holding veltraRemote_pb2.py, generated once per test program with protoc.
QString pythonProtoDir();
// The schema file of the source tree.
QString schemaPath();

// Runs the event loop until done() holds or the ceiling passes; returns done().
bool waitFor(const std::function<bool()> &done, int ceilingMs = 60000);

// A Python peer (tests/remote/remote_peer.py) running a list of steps. Its JSON
// event lines are collected while the event loop runs.
class PythonPeer
{
public:
    ~PythonPeer();
    bool startClient(quint16 port, const QJsonArray &steps);
    bool startServer(const QJsonArray &steps);
    // Waits for the peer to end; false when it did not end cleanly within the ceiling.
    bool finish(int ceilingMs = 120000);
    // Waits for the first event of this kind; null object on time-out.
    QJsonObject waitEvent(const QString &kind, int ceilingMs = 60000);
    QList<QJsonObject> events() const;
    QList<QJsonObject> eventsOf(const QString &kind) const;
    // Closes the peer's standard input (ends a "hold" step).
    void closeInput();
    // Lets a peer waiting in a "wait_go" step go on.
    void proceed();
    QString errors() const { return stderrText; }

private:
    bool start(const QStringList &args);
    void collect();

    QProcess process;
    QByteArray pending;
    QList<QJsonObject> received;
    QString stderrText;
};

// Frame bytes built by Python's struct, as the hex of struct.pack('<11s5xqi4x', magic, length, id).
QByteArray pythonHeader(qint64 length, int commandId, const QByteArray &magic = "VELTRAHEAD");

} // namespace RemoteTest
