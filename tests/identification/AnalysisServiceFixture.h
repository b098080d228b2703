#pragma once

#include "LibraryTestSupport.h"
#include "identification/PythonProcess.h"
#include "ServicePrograms.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTcpServer>

// A copy of an analysis service program (by default the stand-in, scripted through
// its control file) in <fresh program folder>/PyService, on a port of its own; the
// log lines of the supervisor and client collected.
class AnalysisServiceFixture
{
public:
    AnalysisServiceFixture() : AnalysisServiceFixture(analysisServiceStandInProgram(), "analysis service stand-in") {}
    // program: the file copied in as PyService/socketService; readyText: what its log says once it listens.
    AnalysisServiceFixture(const QString &program, const QString &readyText) : readyText(readyText)
    {
        appDir = LibraryTestSupport::freshApplicationDir();
        serviceDir = QDir(appDir).filePath("PyService");
        QDir().mkpath(serviceDir);
        exePath = QDir(serviceDir).filePath("socketService");
        QFile::copy(program, exePath);
        controlPath = QDir(appDir).filePath("service-control.json");
        requestLogPath = QDir(appDir).filePath("requests.log");
        port = freePort();
        qputenv("TARVEX_ANALYSIS_PORT", QByteArray::number(port));
        qputenv("TARVEX_ANALYSIS_CONTROL", controlPath.toLocal8Bit());
        script(QJsonObject());
        lines().clear();
        previousHandler = qInstallMessageHandler(collect);
    }
    ~AnalysisServiceFixture()
    {
        PythonProcess::resetInstance();
        qInstallMessageHandler(previousHandler);
        qunsetenv("TARVEX_ANALYSIS_PORT");
        qunsetenv("TARVEX_ANALYSIS_CONTROL");
    }

    // Writes the control file; every request reads it again. The request log is always kept.
    void script(QJsonObject control)
    {
        control["requestLog"] = requestLogPath;
        QFile file(controlPath);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(control).toJson());
    }
    void reply(const QString &command, const QString &text, QJsonObject control = QJsonObject())
    {
        control["replies"] = QJsonObject{{command, text}};
        script(control);
    }

    // The requests the stand-in received, in order.
    QList<QByteArray> requests() const
    {
        QFile file(requestLogPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> out = file.readAll().split('\n');
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

    // Starts the service through the supervisor and waits until it listens (or says it will not).
    bool startService()
    {
        PythonProcess::getInstance()->setPyExePath(exePath);
        return TestSupport::waitFor([this] { return logged(readyText); });
    }

    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    static QMutex &linesLock()
    {
        static QMutex lock;
        return lock;
    }
    static bool logged(const QString &text)
    {
        QMutexLocker lock(&linesLock());
        for (const QString &line : lines())
            if (line.contains(text))
                return true;
        return false;
    }
    static int loggedCount(const QString &text)
    {
        QMutexLocker lock(&linesLock());
        int n = 0;
        for (const QString &line : lines())
            n += line == text;
        return n;
    }

    QString readyText;
    QString appDir, serviceDir, exePath, controlPath, requestLogPath;
    quint16 port = 0;

private:
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker lock(&linesLock());
        lines() << message;
    }
    QtMessageHandler previousHandler = nullptr;
};
