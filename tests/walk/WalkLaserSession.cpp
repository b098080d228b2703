// A run of the workbench whose out-of-process laser is held on, for a driver outside (a test)
// that then ends the program by a signal. The program is started by the same start-up
// function as TarvexPlus; the laser is the serial laser on the port the environment adds
// (TARVEX_EXTRA_SERIAL_PORTS), chosen in the settings as the USB-to-serial interface in Raman
// mode, and "激光常亮" is ticked as an operator would. Standard output says "laser on" once the
// switch went through, and nothing more is done: the program runs until it is ended. With
// "--block-gui" the GUI thread then sleeps (as in a read that never returns) and says "gui
// blocked": the event loop never sees a signal, so only the signal watcher can end the run.
#include "Walk.h"

#include "app/ConfigManager.h"
#include "ui/mainwindow/MainWindow.h"
#include "startup/ProgramStart.h"
#include "app/WorkbenchCodes.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace Walk {
namespace {

template <typename T>
T *named(MainWindow *window, const QString &name)
{
    T *w = window->findChild<T *>(name);
    if (!w)
        throw Failure("finding the widget " + name, "a widget of that object name", "none");
    return w;
}

void holdTheLaserOn(MainWindow *window)
{
    auto *lasers = named<QComboBox>(window, "laserDeviceCombo");
    expect("the start-up scan", "the serial laser listed",
           [&] { return lasers->count() > 0; }, [] { return QString("no laser listed"); });
    auto *on = named<QRadioButton>(window, "laserOnRadio");
    // Tabbed to and ticked with the space bar, as an operator would.
    expect("the start-up scan", "激光常亮 enabled", [&] { return on->isEnabled(); },
           [] { return QString("激光常亮 disabled"); });
    on->setFocus();
    QTest::keyClick(on, Qt::Key_Space);
    // A refused switch ticks the radio back or says why in a box (which ends the wait).
    expect("ticking 激光常亮", "激光常亮 ticked", [&] { return on->isChecked(); },
           [] { return QString("激光常亮 not ticked"); });
}

} // namespace

int runLaserSession(int argc, char *argv[])
{
    static WalkPrompter prompter;
    watchedPrompter = &prompter;
    Prompter::setInstance(&prompter);
    // No running-mode chooser: Raman mode with the USB-to-serial laser, as a configured
    // workbench starts.
    ConfigManager *store = ConfigManager::getInstance();
    store->setShowNotice(0);
    store->setRunningMode(RUNNING_MODE_RAMAN);
    store->setLaser(LaserInterfaceUsbToSerial);
    bool blockGui = false;
    for (int i = 1; i < argc; ++i)
        blockGui = blockGui || std::strcmp(argv[i], "--block-gui") == 0;
    return ProgramStart::run(argc, argv, [blockGui](MainWindow *window) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            window->setGeometry(screen->availableGeometry());
        QTimer::singleShot(0, window, [window, blockGui] {
            try {
                holdTheLaserOn(window);
                fprintf(stdout, "laser on\n");
            } catch (const Failure &f) {
                fprintf(stdout, "failed: %s\n", f.what());
                fflush(stdout);
                return;
            }
            fflush(stdout);
            if (blockGui) {
                QTimer::singleShot(0, window, [] {
                    fprintf(stdout, "gui blocked\n");
                    fflush(stdout);
                    for (;;)
                        std::this_thread::sleep_for(std::chrono::seconds(60));
                });
            }
        });
    });
}
}
