// Pictures of the window for a person to look at (--shots <folder>): the program on the simulated
// scene, in English, the side pages whose long texts wrap, its stage and concentration pages, the
// time-series dialog and the record editor, on the screen the virtual display has (run it under
// xvfb-run once per screen size). Not part of the walk: nothing is checked, the pictures are kept.
#include "WalkDriver.h"

#include "app/ConfigManager.h"
#include "ui/imaging/MicroscopeWidget.h"
#include "ui/imaging/SlopeGraphWidget.h"
#include "ui/library/ModifyBaseDialog.h"
#include "ui/app/WelcomeDialog.h"
#include "ui/tables/PeakTableWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace Walk {
namespace {

// The screen's size, as the pictures' names carry it.
QString screenName()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? QString("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height()) : QString("screen");
}

void settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

void grabScreen(const QString &folder, const QString &name)
{
    settle();
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
    const QString path = QDir(folder).filePath(QString("%1-%2.png").arg(name, screenName()));
    if (picture.isNull() || !picture.save(path))
        fprintf(stderr, "shots: %s could not be taken\n", path.toUtf8().constData());
    else
        fprintf(stderr, "shots: %s\n", path.toUtf8().constData());
}

// The first start: the chooser answered, English chosen for the next start.
void firstStart(Driver &d)
{
    d.step("chooser answered, English stored", [&](QJsonObject &) {
        WelcomeDialog *chooser = nullptr;
        waitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *c = qobject_cast<WelcomeDialog *>(w); c && c->isVisible())
                    chooser = c;
            return chooser != nullptr;
        });
        if (chooser) {
            chooser->findChild<QRadioButton *>("normalRadio")->setChecked(true);
            chooser->findChild<QCheckBox *>("noticeCheck")->setChecked(true);
            chooser->findChild<QPushButton *>("okButton")->click();
        }
        // English, unless TARVEX_SHOTS_LANGUAGE names another (1 Simplified, 2 Traditional Chinese).
        const int language = qEnvironmentVariableIntValue("TARVEX_SHOTS_LANGUAGE");
        ConfigManager::getInstance()->setLanguage(language >= 1 && language <= 3 ? language : 3);
        // The one-axis stage: the concentration measurement shows the stage page beside its own.
        ConfigManager::getInstance()->setMotorAxisType(1);
    });
}

// The side pages whose long texts wrap in a narrow side, each shown once in the first mode that
// has it.
void sidePagePictures(MainWindow *w, const QString &folder)
{
    const QStringList wanted = {"CollectSettingWidget", "PeriodCollectWidget", "PCAWidget", "OperatePanel",
                                "PinControlWidget", "WidgetGray", "TrainWidget", "colorWidget",
                                "DevicePanel", "DataSourcePanel", "ViewDatabaseWidget", "SearchResultWidget",
                                "PeakTableWidget", "PointTableWidget"};
    QStringList taken;
    // The map page comes with the microscope's stage, the one-axis stage again after it.
    for (const char *mode : {"ramanRunningModeAct", "transRunningModeAct", "radiaRunningModeAct", "microscopeRunningModeAct",
                             "singleMotorAct"}) {
        if (QAction *action = w->findChild<QAction *>(mode))
            action->trigger();
        settle();
        for (QTabWidget *side : {panelsOf(w).leftTabWidget, panelsOf(w).rightTabWidget}) {
            for (int i = 0; i < side->count(); ++i) {
                QWidget *page = side->widget(i);
                // The colour panel has no class name of its own in the meta-object system.
                const QString name = page == panelsOf(w).colorPanel ? QStringLiteral("colorWidget")
                                                                    : QString::fromLatin1(page->metaObject()->className());
                if (!wanted.contains(name) || taken.contains(name))
                    continue;
                side->setCurrentIndex(i);
                settle();
                grabScreen(folder, "page-" + name);
                // The rest of a page taller than its side, scrolled to its end.
                if (auto *area = page->findChild<QScrollArea *>()) {
                    if (area->verticalScrollBar()->isVisible()) {
                        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                        grabScreen(folder, "page-" + name + "-end");
                        area->verticalScrollBar()->setValue(0);
                    }
                }
                taken << name;
            }
        }
    }
}

// The peak table with more peaks than it shows, and the calibration pages the menus open.
void tablePictures(MainWindow *w, const QString &folder)
{
    if (QAction *raman = w->findChild<QAction *>("ramanRunningModeAct"))
        raman->trigger();
    settle();
    panelsOf(w).peakTableWidget->updatePeakTable(fortyRamanPeaks());
    panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).peakTableWidget);
    settle();
    grabScreen(folder, "peak-table-40");
    for (const char *command : {"intensityCalibrationAct", "wavelengthCalibrationAct"}) {
        QAction *action = w->findChild<QAction *>(command);
        if (!action)
            continue;
        // As the window test opens them: the page in the plot's place and on the right.
        action->setEnabled(true);
        action->setCheckable(true);
        action->setChecked(false);
        action->trigger();
        settle();
        grabScreen(folder, QString("calibration-") + command);
    }
}

void pictures(Driver &d, const QString &folder)
{
    d.step("pictures", [&](QJsonObject &) {
        MainWindow *w = d.window;
        settle();
        tablePictures(w, folder);
        sidePagePictures(w, folder);
        if (QAction *concentration = w->findChild<QAction *>("concentrationRunningModeAct"))
            concentration->trigger();
        settle();
        panelsOf(w).leftTabWidget->setCurrentWidget(panelsOf(w).microscopeWidget);
        panelsOf(w).rightTabWidget->setCurrentWidget(panelsOf(w).slopeGraphWidget);
        grabScreen(folder, "microscope-and-concentration");
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(top);
            if (!dialog || !dialog->inherits("TimeSequenceDialog"))
                continue;
            dialog->show();
            grabScreen(folder, "time-series-dialog");
            dialog->hide();
            break;
        }
        ModifyBaseDialog editor(*w);
        editor.show();
        grabScreen(folder, "record-editor");
        editor.close();
    });
}
} // namespace

int runShotsPhase(int argc, char *argv[])
{
    static Driver driver;
    static WalkPrompter prompter;
    QString folder;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--shots-phase") == 0)
            driver.session = atoi(argv[i + 1]);
        if (qstrcmp(argv[i], "--out") == 0)
            folder = QString::fromLocal8Bit(argv[i + 1]);
    }
    driver.out = folder;
    driver.prompter = &prompter;
    watchedPrompter = &prompter;
    Prompter::setInstance(&prompter);
    return ProgramStart::run(argc, argv, [folder](MainWindow *window) {
        driver.window = window;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            window->setGeometry(screen->availableGeometry());
        QTimer::singleShot(0, [folder] {
            if (driver.session == 1)
                firstStart(driver);
            else
                pictures(driver, folder);
            driver.close();
        });
    });
}

int takeShots(const QString &folder)
{
    const QString out = QDir(folder).absolutePath();
    QDir().mkpath(out);
    const QString home = out + "/home-" + QString::number(QCoreApplication::applicationPid());
    makeHome(home, QCoreApplication::applicationDirPath());
    QProcessEnvironment env = inHome(QProcessEnvironment::systemEnvironment(), home);
    env.insert("TARVEX_SIM_DEVICES", sourceDir() + "/resources/sim/default.json");
    int code = 0;
    for (int phase : {1, 2}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(), {"--shots-phase", QString::number(phase), "--out", out});
        if (!p.waitForStarted(hangCeilingMs) || !p.waitForFinished(10 * hangCeilingMs)) {
            p.kill();
            p.waitForFinished(hangCeilingMs);
            code = 1;
        }
    }
    QDir(home).removeRecursively();
    return code;
}
} // namespace Walk
