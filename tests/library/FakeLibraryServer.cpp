/*
 * Runs a Python script as a child process that plays the network library, and exchanges everything
 * but the port with it through files in a private temporary folder. The setters change the answers
 * held in memory and rewrite scenario.json as a whole, under a rising version number; requests()
 * parses requests.jsonl anew on each call. The constructor writes the first scenario before
 * starting the script, then takes the port from the line the script prints. If that fails, the
 * port stays 0 and isRunning() is false, so a test checks isRunning() first.
 */
#include "FakeLibraryServer.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTcpServer>
#include <QTemporaryDir>

FakeLibraryServer::FakeLibraryServer() : m_dir(new QTemporaryDir(TestSupport::makeTempDir("server") + "/XXXXXX"))
{
    writeScenario();
    const QString script = TestSupport::sourceDir() + "/tests/library/fake_library_server.py";
    // Its errors go to a file, not to the test's own stderr: a server outliving a
    // crashed test must not hold the test runner's output open.
    m_process.setStandardErrorFile(m_dir->path() + "/server-errors.log");
    m_process.start("/usr/bin/python3", {script, m_dir->path()});
    if (!m_process.waitForStarted(TestSupport::waitCeilingMs))
        return;
    QByteArray line;
    // waitForReadyRead() returns false on a timeout or when the script has ended, which ends the
    // loop without a full line. The pieces are collected because the line may arrive in parts.
    while (!line.contains('\n') && m_process.waitForReadyRead(TestSupport::waitCeilingMs))
        line += m_process.readLine();
    // "PORT 40123\n" gives 40123: five characters are skipped and the line end is trimmed.
    if (line.startsWith("PORT "))
        m_port = line.mid(5).trimmed().toInt();
}

FakeLibraryServer::~FakeLibraryServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Closing standard input comes first, so the script has five seconds to end by itself
        // before it is killed. Either way the process is waited for here, while the temporary
        // folder still exists.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QString FakeLibraryServer::address() const
{
    return QString("127.0.0.1:%1").arg(m_port);
}

void FakeLibraryServer::answer(const QString &path, const QJsonValue &json)
{
    answerSequence(path, QJsonArray{QJsonObject{{"json", json}}});
}

void FakeLibraryServer::answerSequence(const QString &path, const QJsonArray &answers)
{
    m_paths.insert(path, answers);
    writeScenario();
}

void FakeLibraryServer::clearAnswers()
{
    // A generated library set with setLibrary() stays in force.
    m_paths = QJsonObject();
    writeScenario();
}

void FakeLibraryServer::setLibrary(const QJsonObject &library)
{
    m_library = library;
    writeScenario();
}

void FakeLibraryServer::writeScenario()
{
    // QSaveFile puts the new file in place in one step at commit(), so a reader finds the old
    // scenario or the new one, not half of one.
    QSaveFile file(m_dir->path() + "/scenario.json");
    if (!file.open(QIODevice::WriteOnly))
        return;
    QJsonObject scenario{{"version", ++m_version}, {"paths", m_paths}};
    if (!m_library.isEmpty())
        scenario.insert("library", m_library);
    file.write(QJsonDocument(scenario).toJson());
    file.commit();
}

QList<FakeLibraryServer::Request> FakeLibraryServer::requests() const
{
    QList<Request> out;
    // No file means no requests, as after clearRequests().
    QFile file(m_dir->path() + "/requests.jsonl");
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        Request r;
        r.path = o.value("path").toString();
        for (const QJsonValue &h : o.value("headers").toArray())
            r.headerLines << h.toString();
        r.body = o.value("body").toString();
        r.trailingAmp = o.value("trailing_amp").toBool();
        for (const QJsonValue &pair : o.value("form").toArray())
            r.form << qMakePair(pair.toArray().at(0).toString(), pair.toArray().at(1).toString());
        r.formError = o.value("form_error").toString();
        out << r;
    }
    return out;
}

QList<FakeLibraryServer::Request> FakeLibraryServer::requestsTo(const QString &path) const
{
    QList<Request> out;
    for (const Request &r : requests())
        if (r.path == path)
            out << r;
    return out;
}

void FakeLibraryServer::clearRequests()
{
    QFile::remove(m_dir->path() + "/requests.jsonl");
}

QString FakeLibraryServer::closedPortAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The port must be read before close(), after which serverPort() gives 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QString("127.0.0.1:%1").arg(port);
}

QString FakeLibraryServer::Request::header(const QString &name, bool *present) const
{
    for (const QString &line : headerLines) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            if (present)
                *present = true;
            return line.mid(colon + 1).trimmed();
        }
    }
    if (present)
        *present = false;
    return QString();
}

QStringList FakeLibraryServer::Request::formKeys() const
{
    QStringList keys;
    for (const auto &pair : form)
        keys << pair.first;
    return keys;
}

QString FakeLibraryServer::Request::formValue(const QString &key) const
{
    // A repeated key gives its first value. An absent key looks like an empty value here;
    // formKeys() tells them apart.
    for (const auto &pair : form)
        if (pair.first == key)
            return pair.second;
    return QString();
}
