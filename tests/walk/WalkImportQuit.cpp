// The quit of a run while a large spectrum file is being imported, as the operator quits: the
// window's close answered yes while the import's progress window stands. The program must stop
// the import and end at once with exit status 0; the walk checks that it ended before a generous
// ceiling, normally and with status 0, that the import was under way (its bar inside the parse)
// when the quit came, and records how long the quit took.
//
// The run itself is this binary with "--import-session FILE": the workbench on the simulated
// spectrometer, the file dropped on its window; it says "importing N" once the progress window
// shows the parse under way (N its bar, 0..1000), and a line on its standard input closes the
// window ("closing" is said first).
#include "Walk.h"

#include "app/ConfigManager.h"
#include "app/WorkbenchCodes.h"
#include "startup/ProgramStart.h"
#include "ui/mainwindow/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QProgressDialog>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace Walk {

int runImportSession(int argc, char *argv[])
{
    static WalkPrompter prompter;
    watchedPrompter = &prompter;
    prompter.realProgressWindows = true;
    Prompter::setInstance(&prompter);
    QString file;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--import-session") == 0)
            file = QString::fromLocal8Bit(argv[i + 1]);
    ConfigManager *store = ConfigManager::getInstance();
    store->setShowNotice(0);
    store->setRunningMode(RUNNING_MODE_SPECTROMETER);
    return ProgramStart::run(argc, argv, [file](MainWindow *window) {
        auto *input = new QSocketNotifier(0, QSocketNotifier::Read, window);
        QObject::connect(input, &QSocketNotifier::activated, window, [window, input] {
            input->setEnabled(false);
            prompter.answer("关闭前先保存数据", QMessageBox::Yes, true);
            std::fprintf(stdout, "closing\n");
            std::fflush(stdout);
            window->close();
        });
        // The progress window is looked at while the import runs in it.
        auto *look = new QTimer(window);
        QObject::connect(look, &QTimer::timeout, window, [look] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QProgressDialog *>(w);
                if (d && d->isVisible() && d->value() >= 300) {
                    look->stop();
                    std::fprintf(stdout, "importing %d\n", d->value());
                    std::fflush(stdout);
                }
            }
        });
        look->start(20);
        QTimer::singleShot(0, window, [window, file] { window->openRawFile(QStringList{file}); });
    });
}

bool quitWhileImportingEnds(const QProcessEnvironment &base, const QString &out, const QString &program,
                            QString *seen)
{
    const QString home = out + "/import-quit-home";
    makeHome(home, QFileInfo(program).absolutePath());
    // A table of 14 million points (about 230 MB, inside the import's size bound).
    const QString file = home + "/long-scan.csv";
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) {
            *seen = "the file to import cannot be written";
            return false;
        }
        f.write("Wavelength,Count\n");
        QByteArray chunk;
        for (int i = 0; i < 14000000; ++i) {
            chunk += QByteArray::number(200.0 + i * 5e-5, 'f', 5) + ',' + QByteArray::number(1000 + i % 977) + '\n';
            if (chunk.size() > (1 << 22)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
    }
    QProcessEnvironment env = inHome(base, home);
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        env.insert("TARVEX_ANALYSIS_PORT", QString::number(probe.serverPort()));
    }
    QProcess run;
    run.setProcessEnvironment(env);
    run.setStandardErrorFile(out + "/import-quit-run.log");
    run.start(program, {"--import-session", file});
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains("importing") && run.state() != QProcess::NotRunning && waited.elapsed() < hangCeilingMs) {
        run.waitForReadyRead(100);
        said += run.readAllStandardOutput();
    }
    if (!said.contains("importing")) {
        run.kill();
        run.waitForFinished();
        *seen = "the import did not get under way: " + QString::fromLocal8Bit(said).simplified();
        QFile::remove(file);
        return false;
    }
    QElapsedTimer quitting;
    quitting.start();
    run.write("quit\n");
    // Only a shutdown that outlives every bound reaches this ceiling.
    const bool ended = run.waitForFinished(hangCeilingMs);
    const qint64 tookMs = quitting.elapsed();
    QFile::remove(file);
    if (!ended) {
        run.kill();
        run.waitForFinished();
        *seen = QString("still running %1 s after the quit").arg(hangCeilingMs / 1000);
        return false;
    }
    said += run.readAllStandardOutput();
    const bool clean = run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    *seen = QString("the import under way (%1), ended %2 ms after the quit, %3 exit code %4")
                .arg(QString::fromLocal8Bit(said).simplified())
                .arg(tookMs)
                .arg(run.exitStatus() == QProcess::NormalExit ? "normal" : "crashed")
                .arg(run.exitCode());
    return clean;
}

} // namespace Walk
