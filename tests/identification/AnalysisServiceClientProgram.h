#pragma once

#include "ServicePrograms.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

// A second running workbench: a program of its own with its supervisor and client, driven line
// by line (tests/identification/standin/AnalysisServiceClientMain.cpp).
struct SecondWorkbench
{
    QProcess process;
    QByteArray said;

    void start(const QString &serviceProgram, const QString &control)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TARVEX_ANALYSIS_CONTROL", control);
        process.setProcessEnvironment(environment);
        process.start(analysisServiceClientProgram(), {serviceProgram});
    }
    // The next line the program prints, empty when none comes.
    QString ask(const char *command)
    {
        process.write(QByteArray(command) + "\n");
        int end = -1;
        TestSupport::waitFor([&] {
            said += process.readAllStandardOutput();
            end = said.indexOf('\n');
            return end >= 0 || (process.state() == QProcess::NotRunning && !process.waitForReadyRead(0));
        });
        if (end < 0)
            return QString();
        const QString line = QString::fromUtf8(said.left(end));
        said.remove(0, end + 1);
        return line;
    }
    bool quit()
    {
        process.write("quit\n");
        return process.waitForFinished(TestSupport::waitCeilingMs);
    }
};
