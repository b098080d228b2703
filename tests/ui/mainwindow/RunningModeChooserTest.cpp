// The running-mode chooser against the real window's mode slots and the real settings files.
#include "WelcomeDialogProbe.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QWindow>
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
