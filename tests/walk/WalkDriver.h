#pragma once

// The driver of a walk session, shared by the files that add steps: how it finds, presses and
// observes the window, and how a step is recorded.
#include "Walk.h"
#include "ui/widgets/SideTabWidget.h"

#include "ui/processing/CollectSettingWidget.h"
#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/tables/PeakTableWidget.h"
#include "startup/ProgramStart.h"
#include "ui/timeseries/TimeSeriesSettingPanel.h"
#include "ui/colour/colorWidget.h"
#include "ui/plots/VisualizePanel.h"
#include "ui/app/WelcomeDialog.h"
#include "app/WorkbenchState.h"
#include "platform/zelsdk/ZelSDKWrapper.h"
#include "ui/plots/QcpInclude.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QTabWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdio>

#include <vector>
#include "MainWindowProbe.h"

namespace Walk {


inline QString rectText(const QRect &r)
{
    return QString("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class Driver
{
public:
    int session = 1;
    QString out;
    WalkPrompter *prompter = nullptr;
    MainWindow *window = nullptr;
    QJsonArray steps;
    bool failed = false;
    int shot = 0;
    int commits = 0;
    int listed = 0;

    // ---- finding and pressing ------------------------------------------------------------

    QAction *action(const QString &objectName, const QString &text)
    {
        for (QAction *a : window->findChildren<QAction *>()) {
            if (a->objectName() == objectName)
                return a;
        }
        for (QAction *a : window->findChildren<QAction *>()) {
            if (QString(a->text()).remove('&') == text)
                return a;
        }
        throw Failure("finding the action \"" + text + "\"", "an action named " + objectName, "none");
    }

    // The tool-bar button of the action when one is shown, else the action itself (a menu entry).
    void press(QAction *a)
    {
        if (!a->isEnabled())
            throw Failure("pressing \"" + a->text() + "\"", "an enabled action", "it is disabled");
        for (QToolBar *bar : window->findChildren<QToolBar *>()) {
            QWidget *button = bar->widgetForAction(a);
            if (button && button->isVisible() && button->isEnabled()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        a->trigger();
    }

    // The action's tool button as the operator sees it, shown and enabled, clicked; no fallback.
    void pressOnToolBar(QAction *a)
    {
        const QString text = QString(a->text()).remove('&');
        for (QToolBar *bar : window->findChildren<QToolBar *>()) {
            QWidget *button = bar->widgetForAction(a);
            if (button && button->isVisible() && button->isEnabled() && a->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        throw Failure("pressing \"" + text + "\"", "its tool button shown and enabled", "no such button on screen");
    }

    // A page of a tab widget chosen by clicking its tab, found by the title shown; the page on screen.
    QWidget *chooseTab(QTabWidget *tabs, const QString &title)
    {
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i) {
            titles << tabs->tabText(i);
            if (tabs->tabText(i) != title)
                continue;
            QTabBar *bar = tabs->tabBar();
            // A tab the side bar leaves out (cut by its edge or its scroll buttons) is brought into
            // view by the arrows first, as the operator would.
            if (auto *side = qobject_cast<SideTabBar *>(bar)) {
                for (int step = 0; step < 2 * tabs->count() && !side->tabShownWhole(i); ++step) {
                    const Qt::ArrowType towards = bar->tabRect(i).left() < 0 ? Qt::LeftArrow : Qt::RightArrow;
                    for (QToolButton *arrow : bar->findChildren<QToolButton *>())
                        if (arrow->arrowType() == towards && arrow->isVisible() && arrow->isEnabled())
                            QTest::mouseClick(arrow, Qt::LeftButton);
                    QCoreApplication::processEvents();
                }
                if (!side->tabShownWhole(i))
                    throw Failure("scrolling the tab bar to " + title, "the tab whole in view", "still cut");
            }
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            QWidget *page = tabs->widget(i);
            expect("choosing the tab " + title, "its page shown", [&] { return tabs->currentIndex() == i && page->isVisible(); },
                   [&] { return "current tab " + tabs->tabText(tabs->currentIndex()); });
            return page;
        }
        throw Failure("choosing the tab " + title, "a tab " + title, "tabs " + titles.join(", "));
    }

    // The menu of the bar that holds the action, shown on the bar; nullptr when there is none.
    QMenu *barMenuOf(QAction *a) const
    {
        for (QWidget *holder : a->associatedWidgets())
            if (auto *menu = qobject_cast<QMenu *>(holder))
                if (window->menuBar()->actions().contains(menu->menuAction()) && menu->menuAction()->isVisible())
                    return menu;
        return nullptr;
    }

    // Opens a menu of the bar as the operator does, by its title on the bar; the menu shown.
    QMenu *openBarMenu(const QString &title)
    {
        QMenuBar *bar = window->menuBar();
        for (QAction *entry : bar->actions()) {
            if (!entry->menu() || !entry->isVisible() || QString(entry->text()).remove('&') != title)
                continue;
            QMenu *menu = entry->menu();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(entry).center());
            expect("opening the menu " + title, "the menu shown", [menu] { return menu->isVisible(); },
                   [] { return QString("hidden"); });
            return menu;
        }
        QStringList titles;
        for (QAction *entry : bar->actions())
            if (entry->isVisible())
                titles << QString(entry->text()).remove('&');
        throw Failure("opening the menu " + title, "the title on the menu bar", titles.join(" | "));
    }

    // Presses an entry where the operator finds it: its menu opened from the bar, the entry seen
    // there, shown and enabled, then chosen.
    void pressInMenu(QAction *a)
    {
        QMenu *holder = barMenuOf(a);
        const QString text = QString(a->text()).remove('&');
        if (!holder)
            throw Failure("choosing \"" + text + "\"", "a menu of the bar holding it", "in no menu shown on the bar");
        QMenu *menu = openBarMenu(QString(holder->title()).remove('&'));
        const bool seen = a->isVisible() && !menu->actionGeometry(a).isEmpty();
        menu->hide();
        if (!seen || !a->isEnabled())
            throw Failure("choosing \"" + text + "\" in " + holder->title(), "the entry shown and enabled",
                          seen ? "disabled" : "not shown");
        a->trigger();
    }

    template <typename T>
    T *widget(const QString &name)
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name)
                if (auto *w = qobject_cast<T *>(top))
                    return w;
            if (T *w = top->findChild<T *>(name))
                return w;
        }
        throw Failure("finding the widget " + name, "a widget of that object name", "none");
    }

    // A check box, radio button or checkable group box set by the keyboard (space), as an
    // operator tabbing to it would.
    void setChecked(QWidget *w, bool on, const QString &what)
    {
        auto isOn = [w] {
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                return b->isChecked();
            if (auto *g = qobject_cast<QGroupBox *>(w))
                return g->isChecked();
            return false;
        };
        if (isOn() == on)
            return;
        if (!w->isEnabled())
            throw Failure("ticking " + what, "an enabled control", "it is disabled");
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Space);
        if (isOn() != on)
            throw Failure("ticking " + what, on ? "ticked" : "unticked", on ? "unticked" : "ticked");
    }

    void chooseText(QComboBox *combo, const QString &text, const QString &what)
    {
        const int i = combo->findText(text, Qt::MatchContains);
        if (i < 0) {
            QStringList items;
            for (int k = 0; k < combo->count(); ++k)
                items << combo->itemText(k);
            throw Failure("choosing " + text + " in " + what, "an item " + text, "items " + items.join(", "));
        }
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    }

    void typeInto(QWidget *w, const QString &text)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, text);
        QTest::keyClick(w, Qt::Key_Return);
    }

    // ---- observing ---------------------------------------------------------------------------

    DevicePanel *panel() const { return panelsOf(window).devicePanel; }
    // The entries of one of the device panel's lists, found by its name as on the screen.
    int listedIn(const char *name) const
    {
        const QComboBox *list = panel()->findChild<QComboBox *>(QLatin1String(name));
        return list ? list->count() : 0;
    }

    bool idle() const
    {
        // A scan clears the device and laser lists at its start and fills them from two queued
        // signals, the spectrometers' and then the lasers'. Listing the spectrometers takes the
        // panel long enough for the lasers' list, posted meanwhile, to wait for a later pass of
        // events: a check between the two would take the scan as done without its laser. Once
        // the thread has ended both are queued, so they are delivered before the lists are read.
        if (MainWindowProbe(window).workbenchState().collectState() != COLLECT_IDLE || panel()->session().status().acquisitionRunning())
            return false;
        QCoreApplication::sendPostedEvents();
        // In Raman mode an acquisition is refused without a listed laser.
        return MainWindowProbe(window).workbenchState().collectState() == COLLECT_IDLE && !panel()->session().status().acquisitionRunning() &&
               window->action("singleCollectAct")->isEnabled() && listedIn("deviceCombo") > 0 &&
               (MainWindowProbe(window).workbenchState().runningMode() != 1 || listedIn("laserDeviceCombo") > 0);
    }

    QString stateText() const
    {
        return QString("collect state %1, thread %2, single %3, records %4, commits %5, %6 spectrometers and %7 lasers listed")
            .arg(MainWindowProbe(window).workbenchState().collectState())
            .arg(panel()->session().status().acquisitionRunning() ? "running" : "idle")
            .arg(window->action("singleCollectAct")->isEnabled() ? "enabled" : "disabled")
            .arg(panelsOf(window).dataSource->count())
            .arg(commits)
            .arg(listedIn("deviceCombo"))
            .arg(listedIn("laserDeviceCombo"));
    }

    // The scene's first (broad) spectrometer selected: Raman mode measures with the scene's Raman
    // spectrometer, and the steps that read the first device's lamps choose it back.
    void selectFirstSpectrometer(const QString &why)
    {
        auto *spectrometers = widget<QComboBox>("deviceCombo");
        if (spectrometers->currentIndex() == 0)
            return;
        spectrometers->setCurrentIndex(0);
        expect(why + ": 光 谱 仪, the first entry", "the first spectrometer selected and the panel idle",
               [&] { return spectrometers->currentIndex() == 0 && idle(); }, [&] { return stateText(); });
    }

    // "单次" and the record it commits; the status line then reports this acquisition.
    void single(const QString &why)
    {
        const int before = commits;
        press(action("singleCollectAct", "单次"));
        expect("单次 (" + why + ")", "a committed record and the acquisition idle again",
               [&] { return commits > before && idle(); }, [&] { return stateText(); });
        expectStatus("单次 (" + why + ")", "单次：完成");
    }

    // The status line after a command: that command's own report, never the one before.
    QString statusText() { return widget<QLabel>("statusTextLabel")->text(); }
    void expectStatus(const QString &after, const QString &text)
    {
        expect(after + ", the status line", "\"" + text + "\"", [&] { return statusText() == text; },
               [&] { return "\"" + statusText() + "\""; });
    }

    QString screenshot(const QString &name)
    {
        QApplication::processEvents();
        const QString path = QDir(out).filePath(QString("s%1-%2-%3.png").arg(session).arg(++shot, 2, 10, QChar('0')).arg(name));
        QScreen *screen = QGuiApplication::primaryScreen();
        const QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
        if (picture.isNull() || !picture.save(path))
            fprintf(stderr, "walk: the screenshot %s could not be taken\n", path.toUtf8().constData());
        return path;
    }

    // Runs one step: passed, failed (with what was expected and seen) or not available.
    void step(const QString &name, const std::function<void(QJsonObject &)> &body)
    {
        QJsonObject s;
        s["name"] = name;
        s["session"] = session;
        if (failed) {
            s["status"] = "not run";
            steps.append(s);
            return;
        }
        fprintf(stderr, "walk: step %s\n", name.toUtf8().constData());
        QElapsedTimer clock;
        clock.start();
        try {
            body(s);
            s["status"] = "passed";
        } catch (const Failure &f) {
            s["status"] = "failed";
            s["action"] = f.action;
            s["expected"] = f.expected;
            s["seen"] = f.seen;
            failed = true;
            fprintf(stderr, "walk: FAILED %s: %s\n", name.toUtf8().constData(), f.what());
        } catch (const Unavailable &u) {
            s["status"] = "not available";
            s["why"] = u.why;
            fprintf(stderr, "walk: NOT AVAILABLE %s: %s\n", name.toUtf8().constData(), u.what());
        }
        s["seconds"] = double(clock.elapsed()) / 1000.0;
        s["screenshot"] = screenshot(QString(name).replace(QRegExp("[^A-Za-z0-9]+"), "-"));
        s["plotRect"] = rectText(plotRect());
        steps.append(s);
    }

    QRect plotRect() const
    {
        VisualizePanel *p = window->visualizePanel();
        QWidget *plot = p ? p->findChild<QCustomPlot *>(QStringLiteral("customPlot")) : nullptr;
        if (!plot || !plot->isVisible())
            return QRect();
        return QRect(plot->mapToGlobal(QPoint(0, 0)), plot->size());
    }

    QString pythonCheck(const QString &action, const QString &script, const QStringList &args)
    {
        bool ok = false;
        const QString answer = python(script, args, &ok);
        if (!ok || !answer.startsWith("ok"))
            throw Failure(action, "the Python check to pass", answer.isEmpty() ? "no answer from Python" : answer);
        return answer;
    }

    QString file(const QString &name) const { return QDir(out).filePath(name); }

    // The displayed points of record index, as the record page exports them.
    void displayed(int index, QVector<double> *x, QVector<double> *y)
    {
        const QList<QVector<double>> xs = panelsOf(window).dataSource->getXAxisList(-1);
        const QList<QVector<double>> &ys = panelsOf(window).dataSource->getYDataList(-1);
        *x = xs.value(index);
        *y = ys.value(index);
    }

    void firstSession();
    void secondSession();
    void close();
};

// Steps that a panel adds to the first session, run in the order of their keys before the
// language is changed; each file registers its own with a static WalkSteps.
using StepsFunction = void (*)(Driver &);
struct WalkStepsEntry
{
    const char *key;
    StepsFunction run;
};
std::vector<WalkStepsEntry> &registeredSteps();
struct WalkSteps
{
    WalkSteps(const char *key, StepsFunction run) { registeredSteps().push_back({key, run}); }
};

} // namespace Walk
