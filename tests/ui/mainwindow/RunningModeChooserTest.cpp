// The running-mode chooser against the real window's mode slots and the real settings files.
#include "WelcomeDialogProbe.h"
#include "MainWindowFixture.h"

#include "ChildWidget.h"
#include "app/Translation.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/Toast.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QThread>
#include <QTranslator>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <tuple>
#include "MainWindowProbe.h"

namespace {
// A click on the box or circle of a check box or radio button (a click far right of its text misses it).
void clickIndicator(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

class ChooserTest : public MainWindowTest
{
protected:
    // A window started in spectrometer-only mode, so that a mode slot that runs shows.
    MainWindow *openInSpectrometerMode()
    {
        store->setRunningMode(0);
        MainWindow *w = open();
        EXPECT_TRUE(w->action("normalRunningModeAct")->isChecked());
        return w;
    }

    QVariant registryShowNotice() const
    {
        QSettings registry(settings->configDir() + "/registry.ini", QSettings::IniFormat);
        return registry.value("show_notice");
    }

    QVariant softRunningMode() const
    {
        QSettings soft(settings->dataDir() + "/soft.ini", QSettings::IniFormat);
        return soft.value("running_mode");
    }

    static QAction *modeAction(MainWindow *w, int code)
    {
        switch (code) {
        case 0: return w->action("normalRunningModeAct");
        case 1: return w->action("ramanRunningModeAct");
        case 11: return w->action("transRunningModeAct");
        case 21: return w->action("reflexRunningModeAct");
        case 31: return w->action("radiaRunningModeAct");
        default: return w->action("lasergaugeRunningModeAct");
        }
    }
};
}

TEST_F(ChooserTest, LayoutAndTexts)
{
    WorkbenchState state;
    WelcomeDialog made(state);
    WelcomeDialog *chooser = &made;
    EXPECT_EQ(chooser->windowTitle(), QString::fromUtf8("请选择运行模式"));
    EXPECT_EQ(chooser->minimumSize(), QSize(680, 380));
    EXPECT_EQ(chooser->maximumSize(), QSize(680, 380));
    EXPECT_EQ(WelcomeDialogProbe::titleLabel(*chooser)->text(), QString::fromUtf8("请选择运行模式 "));
    EXPECT_EQ(WelcomeDialogProbe::titleLabel(*chooser)->font().pointSize(), 14);
    EXPECT_TRUE(WelcomeDialogProbe::titleLabel(*chooser)->font().bold());
    EXPECT_EQ(WelcomeDialogProbe::noticeCheck(*chooser)->text(), QString::fromUtf8("下次不再显示"));
    EXPECT_FALSE(WelcomeDialogProbe::noticeCheck(*chooser)->isChecked());
    EXPECT_EQ(WelcomeDialogProbe::okButton(*chooser)->text(), QString::fromUtf8("确   定"));
    EXPECT_TRUE(WelcomeDialogProbe::ramanRadio(*chooser)->isChecked());

    auto *grid = chooser->findChild<QGridLayout *>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->spacing(), 15);
    const struct { QRadioButton *radio; const char *text; } rows[] = {
        {WelcomeDialogProbe::ramanRadio(*chooser), "拉曼模式 -- 搭配激光器进行 [ 拉曼 ] 测量"},
        {WelcomeDialogProbe::transRadio(*chooser), "透射率模式 -- 进行 [ 透射率 ] 测量"},
        {WelcomeDialogProbe::reflexRadio(*chooser), "反射率模式 -- 进行 [ 反射率 ] 测量"},
        {WelcomeDialogProbe::radiaRadio(*chooser), "辐照度模式 -- 进行 [ 辐照度 ] 测量"},
        {WelcomeDialogProbe::laserGaugeRadio(*chooser), "激光测量模式 -- 进行 [ 激光dB ] 测量"},
        {WelcomeDialogProbe::normalRadio(*chooser), "仅光谱仪 -- 进行简单[ 光谱采集 ]"},
    };
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(grid->itemAtPosition(i + 1, 0), nullptr);
        EXPECT_EQ(grid->itemAtPosition(i + 1, 0)->widget(), rows[i].radio);
        EXPECT_EQ(rows[i].radio->text(), QString::fromUtf8(rows[i].text));
    }
    // One choice at a time.
    WelcomeDialogProbe::transRadio(*chooser)->setChecked(true);
    EXPECT_FALSE(WelcomeDialogProbe::ramanRadio(*chooser)->isChecked());
}

TEST_F(ChooserTest, EachChoiceStoresItsCodeAndRunsItsSlot)
{
    const int codes[] = {1, 11, 21, 31, 61, 0};
    for (int i = 0; i < 6; ++i) {
        const int code = codes[i];
        store->setRunningMode(code == 0 ? 1 : 0);
        MainWindow *w = open();
        WelcomeDialog *chooser = w->runningModeChooser();
        QRadioButton *radios[] = {WelcomeDialogProbe::ramanRadio(*chooser), WelcomeDialogProbe::transRadio(*chooser), WelcomeDialogProbe::reflexRadio(*chooser),
                                  WelcomeDialogProbe::radiaRadio(*chooser), WelcomeDialogProbe::laserGaugeRadio(*chooser), WelcomeDialogProbe::normalRadio(*chooser)};
        radios[i]->setChecked(true);
        chooser->show();
        QTest::mouseClick(WelcomeDialogProbe::okButton(*chooser), Qt::LeftButton);
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_EQ(store->getRunningMode(), code);
        EXPECT_EQ(softRunningMode().toInt(), code);
        EXPECT_TRUE(modeAction(w, code)->isChecked()) << code;
        EXPECT_EQ(MainWindowProbe(w).workbenchState().runningMode(), code);
        MainWindow::resetInstance();
    }
}

TEST_F(ChooserTest, ConfirmingUntouchedChoosesRaman)
{
    MainWindow *w = openInSpectrometerMode();
    WelcomeDialog *chooser = w->runningModeChooser();
    chooser->show();
    QTest::mouseClick(WelcomeDialogProbe::okButton(*chooser), Qt::LeftButton);
    EXPECT_EQ(softRunningMode().toInt(), 1);
    EXPECT_TRUE(w->action("ramanRunningModeAct")->isChecked());
    EXPECT_FALSE(w->action("normalRunningModeAct")->isChecked());
}

TEST_F(ChooserTest, TickedBoxTurnsTheChooserOffUntickedLeavesIt)
{
    WelcomeDialog *chooser = openInSpectrometerMode()->runningModeChooser();
    store->setShowNotice(1);
    chooser->show();
    QTest::mouseClick(WelcomeDialogProbe::okButton(*chooser), Qt::LeftButton);
    EXPECT_EQ(registryShowNotice().toInt(), 1);

    chooser->show();
    clickIndicator(WelcomeDialogProbe::noticeCheck(*chooser));
    ASSERT_TRUE(WelcomeDialogProbe::noticeCheck(*chooser)->isChecked());
    QTest::mouseClick(WelcomeDialogProbe::okButton(*chooser), Qt::LeftButton);
    EXPECT_EQ(registryShowNotice().toInt(), 0);
    EXPECT_EQ(store->getShowNotice(), 0);
}

TEST_F(ChooserTest, TitleBarCloseChangesNothingAndTheLastChoiceStays)
{
    MainWindow *w = openInSpectrometerMode();
    WelcomeDialog *chooser = w->runningModeChooser();
    store->setShowNotice(1);
    chooser->show();
    clickIndicator(WelcomeDialogProbe::reflexRadio(*chooser));
    clickIndicator(WelcomeDialogProbe::noticeCheck(*chooser));
    QCloseEvent request;
    QCoreApplication::sendEvent(chooser->windowHandle(), &request);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(softRunningMode().toInt(), 0);
    EXPECT_EQ(registryShowNotice().toInt(), 1);
    EXPECT_TRUE(w->action("normalRunningModeAct")->isChecked());
    EXPECT_FALSE(w->action("reflexRunningModeAct")->isChecked());

    // Shown again: the same instance, the last choice still checked.
    EXPECT_EQ(w->runningModeChooser(), chooser);
    chooser->show();
    EXPECT_TRUE(WelcomeDialogProbe::reflexRadio(*chooser)->isChecked());
    QTest::mouseClick(WelcomeDialogProbe::okButton(*chooser), Qt::LeftButton);
    EXPECT_EQ(softRunningMode().toInt(), 21);
    EXPECT_TRUE(w->action("reflexRunningModeAct")->isChecked());
    EXPECT_TRUE(WelcomeDialogProbe::reflexRadio(*chooser)->isChecked());
}

// The window's state owns the mode: one chosen there is written to the settings at once and is the
// mode of the next start, read back from the files.
TEST_F(ChooserTest, AModeChosenInTheStateIsStoredAndComesBackAfterARestart)
{
    MainWindow *w = openInSpectrometerMode();
    MainWindowProbe(w).workbenchState().chooseRunningMode(RUNNING_MODE_REFLECTION);
    EXPECT_EQ(softRunningMode().toInt(), 21);
    MainWindowProbe(w).workbenchState().setRunningMode(22); // a reference slot waiting for its spectrum is no choice
    EXPECT_EQ(softRunningMode().toInt(), 21);
    MainWindow::resetInstance();
    store = settings->restart();
    MainWindow *again = open();
    EXPECT_EQ(MainWindowProbe(again).workbenchState().chosenRunningMode(), 21);
    EXPECT_EQ(MainWindowProbe(again).workbenchState().runningMode(), 21);
    EXPECT_TRUE(again->action("reflexRunningModeAct")->isChecked());
}

// ---- the chooser at start-up, before the spectrometer list has come -----------------------------

namespace {
// Holds the devices' settling pauses of the acquisition thread's scan until released, so that the
// start-up list stays pending for as long as a test needs; writes down the threads that paused.
class ScanPauseGate
{
public:
    void pause(int)
    {
        std::unique_lock<std::mutex> guard(lock);
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            ++guiThreadPauses;
            return;
        }
        ++held;
        // Never a hang: a test that forgets to release fails on its own checks.
        changed.wait_for(guard, std::chrono::milliseconds(TestSupport::waitCeilingMs), [this] { return released; });
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    }
    int heldScans()
    {
        std::lock_guard<std::mutex> guard(lock);
        return held;
    }
    int pausesOnTheGuiThread()
    {
        std::lock_guard<std::mutex> guard(lock);
        return guiThreadPauses;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    int held = 0;
    int guiThreadPauses = 0;
};

struct EarlyChoice
{
    int code;
    const char *action;
    QRadioButton *(*radio)(WelcomeDialog &);
};

const EarlyChoice earlyChoices[] = {
    {1, "ramanRunningModeAct", [](WelcomeDialog &d) { return WelcomeDialogProbe::ramanRadio(d); }},
    {11, "transRunningModeAct", [](WelcomeDialog &d) { return WelcomeDialogProbe::transRadio(d); }},
    {21, "reflexRunningModeAct", [](WelcomeDialog &d) { return WelcomeDialogProbe::reflexRadio(d); }},
    {31, "radiaRunningModeAct", [](WelcomeDialog &d) { return WelcomeDialogProbe::radiaRadio(d); }},
    {61, "lasergaugeRunningModeAct", [](WelcomeDialog &d) { return WelcomeDialogProbe::laserGaugeRadio(d); }},
    {0, "normalRunningModeAct", [](WelcomeDialog &d) { return WelcomeDialogProbe::normalRadio(d); }},
};

// Every interface language, every choice: the chooser is up and answered while the list is
// pending, and the list that comes after leaves the choice in force.
class ChooserBeforeTheListTest : public SimulatedSdkWindowTest, public ::testing::WithParamInterface<std::tuple<int, int>>
{
protected:
    void SetUp() override
    {
        SimulatedSdkWindowTest::SetUp();
        // A tip an earlier window left up is no part of this start.
        for (Toast *t : TestSupport::liveWidgets<Toast>())
            delete t;
        language = std::get<0>(GetParam());
        ASSERT_TRUE(Translation::load(translator, language));
        QCoreApplication::installTranslator(&translator);
        Translation::setInterfaceLanguage(language);
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
            << error.toStdString();
        SpectrometerManager::getInstance()->setPauseFunction([this](int ms) { gate.pause(ms); });
    }
    void TearDown() override
    {
        gate.release();
        SimulatedSdkWindowTest::TearDown();
        for (Toast *t : TestSupport::liveWidgets<Toast>())
            delete t;
        QCoreApplication::removeTranslator(&translator);
        Translation::setInterfaceLanguage(1);
    }

    QString in(const char *source) const { return Translation::translated(language, "WelcomeDialog", source); }

    // What stands in the way of the operator's answers: each answer hidden, disabled, not the
    // widget under its own middle, or under a tip.
    static QStringList obstacles(WelcomeDialog &chooser, QWidget *choice)
    {
        QStringList found;
        for (QWidget *answer : {static_cast<QWidget *>(WelcomeDialogProbe::okButton(chooser)),
                                static_cast<QWidget *>(WelcomeDialogProbe::noticeCheck(chooser)), choice}) {
            const auto *button = qobject_cast<QAbstractButton *>(answer);
            const QString name = button ? "\"" + button->text() + "\"" : answer->objectName();
            if (!answer->isVisible() || !answer->isEnabled())
                found << name + " not shown or disabled";
            const QRect at(answer->mapToGlobal(QPoint(0, 0)), answer->size());
            if (QApplication::widgetAt(at.center()) != answer)
                found << name + " is not the widget under its middle";
            for (Toast *tip : TestSupport::liveWidgets<Toast>())
                if (tip->isVisible() && tip->frameGeometry().intersects(at))
                    found << QString("\"%1\" over %2").arg(tip->label()->text(), name);
        }
        return found;
    }

    int language = 1;
    QTranslator translator;
    ScanPauseGate gate;
};
}

TEST_P(ChooserBeforeTheListTest, IsAnsweredWhileTheListIsPendingAndTheChoiceHoldsWhenItComes)
{
    const EarlyChoice &choice = earlyChoices[std::get<1>(GetParam())];
    // A first start: the chooser asked for, the stored mode another than the one chosen.
    store->setShowNotice(1);
    store->setRunningMode(choice.code == 0 ? 1 : 0);
    MainWindow *w = open();
    DevicePanel *panel = panelsOf(w).devicePanel;
    auto *devices = childNamed<NoWheelComboBox>(*panel, "deviceCombo");
    ASSERT_NE(devices, nullptr);

    // The window's timer shows the chooser; the scan is still held in a device's pause.
    WelcomeDialog *chooser = w->runningModeChooser();
    ASSERT_TRUE(waitFor([&] { return chooser->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return gate.heldScans() > 0; }));
    EXPECT_EQ(devices->count(), 0) << "the list came before the chooser was answered";
    EXPECT_TRUE(chooser->isModal());
    EXPECT_EQ(chooser->windowTitle(), in("请选择运行模式"));

    // Answerable: its choice, its box and its OK shown, enabled and uncovered.
    QPushButton *ok = WelcomeDialogProbe::okButton(*chooser);
    QRadioButton *radio = choice.radio(*chooser);
    EXPECT_EQ(ok->text(), in("确   定"));
    EXPECT_EQ(WelcomeDialogProbe::noticeCheck(*chooser)->text(), in("下次不再显示"));
    EXPECT_TRUE(waitFor([&] { return obstacles(*chooser, radio).isEmpty(); })) << obstacles(*chooser, radio).join("; ").toStdString();
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    ASSERT_TRUE(radio->isChecked());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(devices->count(), 0) << "the list came before the choice was taken";
    EXPECT_EQ(store->getRunningMode(), choice.code);
    EXPECT_TRUE(w->action(choice.action)->isChecked());

    // The list comes: the scene's two spectrometers, the broad-range one chosen, and the mode the
    // operator chose still in force.
    gate.release();
    ASSERT_TRUE(waitFor([&] { return devices->count() == 2 && w->action("singleCollectAct")->isEnabled(); }));
    EXPECT_TRUE(devices->itemText(0).contains("SIM0001")) << devices->itemText(0).toStdString();
    EXPECT_TRUE(devices->itemText(1).contains("SIM0002")) << devices->itemText(1).toStdString();
    EXPECT_EQ(store->getRunningMode(), choice.code);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().runningMode(), choice.code);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().chosenRunningMode(), choice.code);
    EXPECT_TRUE(w->action(choice.action)->isChecked());
    // Each spectrometer's settling pause was taken by the scan's thread, none on the window's.
    EXPECT_GE(gate.heldScans(), 2);
    EXPECT_EQ(gate.pausesOnTheGuiThread(), 0);
    EXPECT_FALSE(chooser->isVisible());
}

// The list may also come while the operator still reads the chooser: with it the Raman mode's
// spectrometer tip, which must not cover the answers; the answer then taken holds.
TEST_P(ChooserBeforeTheListTest, TheListComingUnderTheOpenChooserCoversNoAnswer)
{
    const EarlyChoice &choice = earlyChoices[std::get<1>(GetParam())];
    store->setShowNotice(1);
    store->setRunningMode(1);
    MainWindow *w = open();
    auto *devices = childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo");
    ASSERT_NE(devices, nullptr);
    WelcomeDialog *chooser = w->runningModeChooser();
    ASSERT_TRUE(waitFor([&] { return chooser->isVisible() && gate.heldScans() > 0; }));
    gate.release();
    ASSERT_TRUE(waitFor([&] { return devices->count() == 2 && w->action("singleCollectAct")->isEnabled(); }));
    ASSERT_TRUE(chooser->isVisible());
    // The Raman start names the spectrometer it took, in a tip raised under the chooser.
    ASSERT_TRUE(waitFor([] {
        for (Toast *tip : TestSupport::liveWidgets<Toast>())
            if (tip->isVisible())
                return true;
        return false;
    }));
    QRadioButton *radio = choice.radio(*chooser);
    EXPECT_TRUE(waitFor([&] { return obstacles(*chooser, radio).isEmpty(); })) << obstacles(*chooser, radio).join("; ").toStdString();
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    QTest::mouseClick(WelcomeDialogProbe::okButton(*chooser), Qt::LeftButton);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(store->getRunningMode(), choice.code);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().runningMode(), choice.code);
    EXPECT_TRUE(w->action(choice.action)->isChecked());
    EXPECT_EQ(gate.pausesOnTheGuiThread(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachLanguageAndChoice, ChooserBeforeTheListTest,
                         ::testing::Combine(::testing::Values(1, 2, 3), ::testing::Range(0, 6)));
