#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

// The scripted network library server (fake_library_server.py, Python's
// threaded http.server on 127.0.0.1) seen from a test. It records each
// request and decodes its body with Python's own form parser, so what the
// client sent is judged by an independent reader.
class FakeLibraryServer
{
public:
    struct Request
    {
        QString path;
        QStringList headerLines;
        QString body;
        bool trailingAmp = false;
        QList<QPair<QString, QString>> form; // as Python's parse_qsl decoded it
        QString formError;

        // The value of a header line (name compared without case); empty when absent.
        QString header(const QString &name, bool *present = nullptr) const;
        QStringList formKeys() const;
        QString formValue(const QString &key) const;
    };

    FakeLibraryServer();
    ~FakeLibraryServer();

    bool isRunning() const { return m_port > 0; }
    // "127.0.0.1:<port>"
    QString address() const;

    // Every later request to the path gets the JSON value.
    void answer(const QString &path, const QJsonValue &json);
    // The n-th request to the path gets the n-th answer object ({"json": ...},
    // {"raw": "..."}, {"silent": true}, {"close": true}); the last repeats.
    void answerSequence(const QString &path, const QJsonArray &answers);
    // Forgets every answer.
    void clearAnswers();
    // Serves a generated library on the paths without answers of their own
    // (see fake_library_server.py): {"spectra", "records", "points", "seed", "fail"}.
    void setLibrary(const QJsonObject &library);

    QList<Request> requests() const;
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests();

    // An address on 127.0.0.1 where nothing listens.
    static QString closedPortAddress();

private:
    void writeScenario();

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_version = 0;
    QJsonObject m_paths;
    QJsonObject m_library;
};
