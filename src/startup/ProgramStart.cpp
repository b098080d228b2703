#include "ProgramStart.h"

#include "AppPaths.h"
#include "ConfigManager.h"
#include "CrashHandler.h"
#include "MainWindow.h"
#include "Translation.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSharedMemory>
#include <QTimer>
#include <QTranslator>

// The resource initialiser is declared where it is called: it must sit outside any namespace.
static void initTranslationResources()
{
    Q_INIT_RESOURCE(translations);
}

namespace {
// The program's folder before the application object exists.
QString programDir(const char *argv0)
{
    const QByteArray overridden = qgetenv("TARVEX_APP_DIR");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return QFileInfo(self.symLinkTarget()).absolutePath();
    return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}
}

int ProgramStart::run(int argc, char *argv[], const std::function<void(MainWindow *)> &afterShow)
{
    CrashHandler::install(programDir(argv[0]), AppPaths::dataDir());

    // Held for the whole run; a second copy of the program still starts.
    QSharedMemory instanceMark(QStringLiteral("TarvexPro"));
    qDebug() << "This is the only instance";

    // The store (and its data folder) exists before the application object.
    ConfigManager::getInstance();
    QApplication app(argc, argv);

    initTranslationResources();
    static QTranslator translator; // lives until the process ends
    Translation::load(translator, ConfigManager::getInstance()->getLanguage());
    app.installTranslator(&translator);

    MainWindow *window = MainWindow::getInstance();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("TarvexPLUS");
    window->show();

    // For start-up timing from outside: end cleanly as soon as the first window is shown.
    if (qEnvironmentVariableIsSet("TARVEX_QUIT_AFTER_SHOW"))
        QTimer::singleShot(0, window, &MainWindow::quit);

    if (afterShow)
        afterShow(window);

    return app.exec();
}
