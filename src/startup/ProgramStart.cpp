#include "startup/ProgramStart.h"

#include "app/AppPaths.h"
#include "app/ConfigManager.h"
#include "app/CrashHandler.h"
#include "app/FixedWaits.h"
#include "app/FirstPaintMark.h"
#include "app/StartupMarks.h"
#include "accessories/InstrumentLines.h"
#include "acquisition/FastsaveRecovery.h"
#include "acquisition/LightsOut.h"
#include "ui/mainwindow/MainWindow.h"
#include "identification/PythonProcess.h"
#include "startup/SimulatedScene.h"
#include "platform/zelsdk/ZelSDKWrapper.h"
#include "startup/TerminationSignals.h"
#include "platform/serialport/LineOffCommands.h"
#include "app/Translation.h"

#include <QApplication>
#include <QEvent>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSharedMemory>
#include <QTimer>
#include <QTranslator>

#include <atomic>
#include <cstddef>
#include <cstdlib>

// The resource initialiser is declared where it is called: it must sit outside any namespace.
static void initTranslationResources()
{
    Q_INIT_RESOURCE(translations);
}

// The start-up's own lines: its debug lines only when asked for
// (QT_LOGGING_RULES="tarvex.startup.debug=true").
Q_LOGGING_CATEGORY(startupLog, "tarvex.startup", QtInfoMsg)

namespace {
// How long the event loop has to take a termination signal before the watcher switches the
// lights off and ends the program itself.
constexpr int SignalAnswerWaitMs = 3000;
// How long a shutdown that has begun (a signal taken, a quit from the window) may take before
// the watcher switches the lights off and ends the program itself: the window's own bounded
// waits (the acquisition's and the training's stop) fit well within it.
constexpr int ShutdownBoundMs = 10000;
// The stand-ins' calls a running program keeps (the newest).
constexpr std::size_t ProgramStandInCallLog = 4096;

}

QString ProgramStart::keepTheSessionBusFromBeingLaunched()
{
    static const char *const variable = "DBUS_SESSION_BUS_ADDRESS";
    if (!qEnvironmentVariableIsEmpty(variable))
        return qEnvironmentVariable(variable);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString bus = !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime + "/bus"
                                                                         : AppPaths::dataDir() + "/no-session-bus";
    const QString address = "unix:path=" + bus;
    qputenv(variable, address.toLocal8Bit());
    return address;
}

int ProgramStart::run(int argc, char *argv[], const std::function<void(MainWindow *)> &afterShow)
{
    // Debug lines only for whoever asks for them: QT_LOGGING_RULES (for example "*.debug=true",
    // or one category such as "tarvex.analysis.debug=true") takes precedence over this.
    StartupMarks::mark("main");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    CrashHandler::install(AppPaths::applicationDir(), AppPaths::dataDir());

    // Held for the whole run; a second copy of the program still starts.
    QSharedMemory instanceMark(QStringLiteral("TarvexPro"));
    qCDebug(startupLog) << "This is the only instance";

    // The store (and its data folder) exists before the application object.
    ConfigManager::getInstance();
    // The window and its pages draw with the raster engine; only the 3-D views, windows of
    // their own, draw with OpenGL. Without this every top-level window would be made able to
    // take OpenGL children, and the OpenGL driver would be loaded before the window shows.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    // Before the toolkit looks for a bus: nothing it launches outlives the program.
    keepTheSessionBusFromBeingLaunched();
    QApplication app(argc, argv);
    StartupMarks::mark("application object");
    // From here on SIGINT, SIGTERM and SIGHUP wait for the event loop; one that comes while the
    // window is still being built is acted on as soon as the loop runs.
    TerminationSignals termination;
    // A GUI thread that does not answer (blocked in a read, a long computation) cannot run the
    // shutdown: then the lights go off and the service ends from the watcher's thread.
    termination.setLastResort([] { LightsOut::switchEverythingOff(); },
                              [] { PythonProcess::endServiceFromAnyThread(); }, FixedWaits::ms(SignalAnswerWaitMs),
                              FixedWaits::ms(ShutdownBoundMs));

    // A way out past the shutdown (the display's connection broke and the toolkit called exit)
    // still sends the off command of every laser line left open; after a shutdown none is left.
    // The toolkit's exit from inside the event loop leaves the window, its threads and devices
    // running: the statics torn down under them could crash the process. Once the lights are off
    // it ends at once, with the toolkit's status 1.
    static std::atomic<bool> loopEnded{false};
    std::atexit([] {
        LineOffCommands::writeAll();
        if (!loopEnded.load())
            std::_Exit(1);
    });

    initTranslationResources();
    static QTranslator translator; // lives until the process ends
    // Until the operator picks one, the interface speaks the system's language.
    ConfigManager *store = ConfigManager::getInstance();
    const int language = store->isLanguageChosen() ? store->getLanguage()
                                                   : Translation::languageForLocale(QLocale::system());
    Translation::load(translator, language);
    Translation::setInterfaceLanguage(language);
    qCInfo(startupLog).noquote() << "interface language" << language
                                 << (store->isLanguageChosen() ? "(chosen)" : "(from the system locale)");
    // The toolkit's dialogs and buttons speak the interface's language too; the program's own
    // table, installed after it, is asked first.
    static QTranslator toolkitTranslator;
    if (Translation::loadToolkit(toolkitTranslator, language)) {
        app.installTranslator(&toolkitTranslator);
        qCInfo(startupLog).noquote() << "toolkit translation" << Translation::toolkitCatalogueForLanguage(language);
    } else
        qCWarning(startupLog).noquote() << "the toolkit's translation" << Translation::toolkitCatalogueForLanguage(language)
                                        << "is missing: its dialogs keep their English texts";
    app.installTranslator(&translator);
    StartupMarks::mark("translator");

    // The stand-ins' scene before any device is opened.
    SimulatedScene::apply(qEnvironmentVariable("TARVEX_SIM_DEVICES"));
    // The spectrometers' stand-in logs every call for the tests that read it; a program running
    // for hours reads a frame (a call) a millisecond, so it keeps only the newest few thousand,
    // which holds its memory flat (the whole log grew some 150 bytes a frame up to 30 MB).
    ZelSDKWrapper::getInstance()->setCallLogLimit(ProgramStandInCallLog);
    // The lines the other instruments last worked on are theirs before the first laser scan.
    InstrumentLines::reserveStoredLines();
    // What a fast-save run of a killed start left in the fast-save folder (a torn last row,
    // temporary frame files) is mended before anything is written there again.
    FastsaveRecovery::recoverFolder(store->getFastSavePath());

    // The values the panels store while they are built reach their files once the window is built.
    StartupMarks::mark("simulated scene");
    store->holdWrites();
    MainWindow *window = MainWindow::getInstance();
    store->writeHeld();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("TarvexPLUS");
    // The window fully built: constructed and its first frame painted, every page it shows drawn.
    if (StartupMarks::enabled())
        new FirstPaintMark(*window, "first frame painted");
    window->show();
    StartupMarks::mark("window shown");

    // The window's own shutdown, as for a confirmed close without the question: laser and
    // outputs off, devices closed, the analysis service ended, then the loop's end.
    // Every shutdown, the window's own quit or close as well, ends within the bound.
    QObject::connect(window, &MainWindow::shutdownStarted, &termination, &TerminationSignals::shutdownBegun);
    QObject::connect(&termination, &TerminationSignals::received, window, [window, &termination](int signalNumber) {
        termination.shutdownBegun();
        qCInfo(startupLog) << "signal" << signalNumber << "received: shutting down";
        window->quit();
    });

    // For start-up timing from outside: end cleanly as soon as the first window is shown.
    if (qEnvironmentVariableIsSet("TARVEX_QUIT_AFTER_SHOW"))
        QTimer::singleShot(0, window, &MainWindow::quit);

    if (afterShow)
        afterShow(window);

    const int status = app.exec();
    loopEnded.store(true);
    return status;
}
