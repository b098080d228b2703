// The filter dialog on real settings files: its loading, every edit slot, Ok, Cancel and the
// filter reset, with the process-wide Kalman filter it drives.
#include "FilterDialogProbe.h"
#include "app/ConfigManager.h"
#include "ui/filters/FilterDialog.h"
#include "processing/KarlmanFilter.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"
#include "app/WorkbenchState.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

// Runs the dialog on a sandboxed settings store, with a filter and a workbench state of its own.
// The dialog, the filter and the store can be thrown away and rebuilt within a test, which is how
// a program restart is imitated.
class FilterDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sandbox has to be in place first, because the dialog loads its values from the
        // settings as it is constructed.
        settings = std::make_unique<SettingsSandbox>("filters");
        kalman = std::make_unique<KarlmanFilter>();
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        // The dialog works on the filter by reference, so it goes first, then the prompter it may
        // ask, then the filter and the settings.
        dialog.reset();
        Prompter::setInstance(nullptr);
        kalman.reset();
        settings.reset();
    }
    // The fixture keeps ownership. The returned pointer is valid only until the next open or
    // restart, so tests assign the result of restart to their variable again.
    FilterDialog *open()
    {
        dialog = std::make_unique<FilterDialog>(workbench, *kalman);
        return dialog.get();
    }
    // A new program start: new settings store on the same files, new filter, new dialog.
    FilterDialog *restart()
    {
        // The old dialog is removed before the filter it refers to is replaced, and the store is
        // reopened before the new dialog reads it. The workbench state is kept. Pointers to the
        // old dialog or filter are invalid after this call.
        dialog.reset();
        settings->restart();
        kalman = std::make_unique<KarlmanFilter>();
        return open();
    }
    // Typing: the field emptied, then one character after another, each a change of its own.
    static void type(QLineEdit *edit, const QString &text)
    {
        // Emptying a filled field is a change as well. Typing "25.7" thus passes through "", "2",
        // "25", "25." and "25.7", and the slots must cope with each of these half-typed texts.
        edit->clear();
        for (const QChar c : text)
            edit->insert(QString(c));
    }
    static void click(QGroupBox *box, bool checked)
    {
        // QGroupBox emits clicked only for a user's click and not from setChecked, so the signal
        // is sent by hand, after the state has changed as it would be for a real click.
        box->setChecked(checked);
        emit box->clicked(checked);
    }
    // Returns the stored mode, or -1 if none is stored, and fills in the two noise values. P is
    // read but dropped, because the callers have no use for it.
    int storedKalman(double *q, double *r)
    {
        double p = 0;
        return ConfigManager::getInstance()->getKalmanFilter(&p, q, r);
    }
    QString softIni() const { return settings->dataDir() + "/soft.ini"; }

    std::unique_ptr<SettingsSandbox> settings;
    ScriptedPrompter prompter;
    // The workbench state of the window the dialog belongs to.
    WorkbenchState workbench;
    // Declared before the filter, so automatic destruction would remove the filter first. This is
    // why TearDown resets the dialog explicitly.
    std::unique_ptr<FilterDialog> dialog;
    std::unique_ptr<KarlmanFilter> kalman;
};

} // namespace

TEST_F(FilterDialogTest, WidgetsTextsAndLayout)
{
    FilterDialog *d = open();
    EXPECT_EQ(d->windowTitle(), "滤波器设置");
    EXPECT_EQ(FilterDialogProbe::kalmanBox(*d)->title(), "卡尔曼滤波 [适合连续采集，不适用拉曼模式]");
    EXPECT_EQ(FilterDialogProbe::dforgBox(*d)->title(), "Dforg滤波 [适合拉曼采集]");
    EXPECT_EQ(FilterDialogProbe::scatterBox(*d)->title(), "多元散射校正 [适合连续采集]");
    for (QGroupBox *box : {FilterDialogProbe::kalmanBox(*d), FilterDialogProbe::dforgBox(*d), FilterDialogProbe::scatterBox(*d)})
        EXPECT_TRUE(box->isCheckable());
    EXPECT_EQ(FilterDialogProbe::resetButton(*d)->text(), "重置滤波参数");
    EXPECT_NE(FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Ok), nullptr);
    EXPECT_NE(FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Cancel), nullptr);
    QStringList labels;
    for (QLabel *label : d->findChildren<QLabel *>())
        labels << label->text();
    for (const char *text : {"被测物噪声 协方差(Counts)  ", "光谱仪噪声 协方差(Counts)  ",
                             "协方差(Counts) = 光谱仪扣暗后, ((Y最大 - Y最小) / 2 ) 的平方  ", "低频保留度 [ N ]     ",
                             "高斯峰宽（低频容忍度）[ Wg ] ", "多元散射校正最大光谱帧数"})
        EXPECT_TRUE(labels.contains(QString(text))) << text;
    // Validators would refuse what the slots are meant to read as 0.
    for (QLineEdit *edit : {FilterDialogProbe::qEdit(*d), FilterDialogProbe::rEdit(*d), FilterDialogProbe::nEdit(*d), FilterDialogProbe::wgEdit(*d), FilterDialogProbe::framesEdit(*d)})
        EXPECT_EQ(edit->validator(), nullptr);
}

TEST_F(FilterDialogTest, AFreshSettingsFileShowsZeroNoiseAndTheStartTexts)
{
    // Opened on an empty store, so everything below is a starting value and not a loaded one.
    FilterDialog *d = open();
    EXPECT_EQ(FilterDialogProbe::qEdit(*d)->text(), "0");
    EXPECT_EQ(FilterDialogProbe::rEdit(*d)->text(), "0");
    EXPECT_EQ(FilterDialogProbe::nEdit(*d)->text(), "250");
    EXPECT_EQ(FilterDialogProbe::wgEdit(*d)->text(), "200");
    EXPECT_EQ(FilterDialogProbe::framesEdit(*d)->text(), "10");
    EXPECT_FALSE(FilterDialogProbe::kalmanBox(*d)->isChecked());
    EXPECT_FALSE(FilterDialogProbe::dforgBox(*d)->isChecked());
    EXPECT_FALSE(FilterDialogProbe::scatterBox(*d)->isChecked());
    // The filter in use is the one shown.
    EXPECT_EQ(kalman.get()->Q, 0.0);
    EXPECT_EQ(kalman.get()->R, 0.0);
    // Nothing is written by opening.
    double q = -1, r = -1;
    // The -1 says that no mode has been stored: opening the dialog reads the settings but does not
    // write its defaults back.
    EXPECT_EQ(storedKalman(&q, &r), -1);
}

TEST_F(FilterDialogTest, TypedQTakesItsIntegerPartAtOnceAndTheWholeNumberOnOk)
{
    FilterDialog *d = open();
    type(FilterDialogProbe::qEdit(*d), "25.7");
    // While typing, the filter gets the integer part only: the last text "25.7" gives 25. The
    // store already holds the whole 25.7, and Ok then brings the filter into line with it.
    EXPECT_EQ(kalman.get()->Q, 25.0);
    double q = 0, r = 0;
    // Typing a noise value stores mode 1 even though the box is unchecked. Ok stores the mode from
    // the box, which is why it is 0 further down.
    EXPECT_EQ(storedKalman(&q, &r), 1);
    EXPECT_EQ(q, 25.7);
    FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(kalman.get()->Q, 25.7);
    EXPECT_EQ(storedKalman(&q, &r), 0); // the box is unchecked
    EXPECT_EQ(q, 25.7);
}

TEST_F(FilterDialogTest, TypedRBelowOneChangesNothingUntilOk)
{
    FilterDialog *d = open();
    // A value that neither the store nor the typed text could produce, so an unwanted write to the
    // filter would be seen.
    kalman.get()->R = 7.0;
    // The texts "0", "0." and "0.5" all have the integer part 0, which the typing slot ignores for
    // the filter and for the store alike. Saving has no such limit and takes 0.5.
    type(FilterDialogProbe::rEdit(*d), "0.5");
    EXPECT_EQ(kalman.get()->R, 7.0);
    double q = -1, r = -1;
    EXPECT_EQ(storedKalman(&q, &r), -1);
    d->save();
    EXPECT_EQ(kalman.get()->R, 0.5);
    EXPECT_EQ(storedKalman(&q, &r), 0);
    EXPECT_EQ(r, 0.5);
}

TEST_F(FilterDialogTest, CancelGivesBackTheOpeningNoiseEverywhere)
{
    // Mode 1 and the noise values 10 and 400 are stored before the restart, so the new dialog
    // loads them as its opening state.
    ConfigManager::getInstance()->setKalmanFilter(1, 0, 10, 400);
    FilterDialog *d = restart();
    // Called before the typing, so that it reads the stored 10 and 400 and not the edited values.
    d->readKalmanNoise();
    type(FilterDialogProbe::qEdit(*d), "33");
    type(FilterDialogProbe::rEdit(*d), "77");
    EXPECT_EQ(kalman.get()->Q, 33.0);
    EXPECT_EQ(kalman.get()->R, 77.0);
    FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Cancel)->click();
    // The edits had already reached the filter and the store, so Cancel has to undo them in three
    // places: the filter, the fields and the settings.
    EXPECT_EQ(kalman.get()->Q, 10.0);
    EXPECT_EQ(kalman.get()->R, 400.0);
    EXPECT_EQ(FilterDialogProbe::qEdit(*d)->text(), "10");
    EXPECT_EQ(FilterDialogProbe::rEdit(*d)->text(), "400");
    double q = 0, r = 0;
    EXPECT_EQ(storedKalman(&q, &r), 1); // the box stayed checked
    EXPECT_EQ(q, 10.0);
    EXPECT_EQ(r, 400.0);
    // And the next start loads what was there before the edit.
    d = restart();
    EXPECT_EQ(FilterDialogProbe::qEdit(*d)->text(), "10");
    EXPECT_EQ(FilterDialogProbe::rEdit(*d)->text(), "400");
}

// Whatever the operator switched or typed while the dialog was open, Cancel puts it back: the
// boxes and fields as they were, the live switches signalled once, the stored Kalman state, Dforg
// parameters and scatter frames as they were, also after a restart.
TEST_F(FilterDialogTest, CancelPutsBackTheSwitchesAndFieldsChangedWhileOpen)
{
    // Starting values that differ from the defaults 250, 200 and 10, so a Cancel that fell back to
    // the defaults instead of the opening values would fail.
    ConfigManager::getInstance()->setKalmanFilter(0, 0, 10, 400);
    ConfigManager::getInstance()->setDforg(2, 120, 35.5);
    ConfigManager::getInstance()->setMultipleScattering(6);
    FilterDialog *d = restart();
    // Brings the field into line with the stored 6 before the edits, so that the field and the
    // store have the same value to return to.
    FilterDialogProbe::framesEdit(*d)->setText("6");
    d->readKalmanNoise();
    // A copy of the switches before the edits, compared field by field with what Cancel signals.
    const LiveFilterSwitches before = d->liveFilterSwitches();
    QList<LiveFilterSwitches> signalled;
    QObject::connect(d, &FilterDialog::liveFilterSwitchesChanged,
                     [&](const LiveFilterSwitches &s) { signalled << s; });

    // Each change is held as a function, so the table can be built first and the edits made
    // afterwards, one by one.
    struct Change
    {
        const char *name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"Kalman on", [&] { click(FilterDialogProbe::kalmanBox(*d), true); }},
        {"Dforg on", [&] { click(FilterDialogProbe::dforgBox(*d), true); }},
        {"scatter on", [&] { click(FilterDialogProbe::scatterBox(*d), true); }},
        {"N typed", [&] { type(FilterDialogProbe::nEdit(*d), "80"); }},
        {"Wg typed", [&] { type(FilterDialogProbe::wgEdit(*d), "12"); }},
        {"frames typed", [&] { type(FilterDialogProbe::framesEdit(*d), "9"); }},
    };
    for (const Change &c : changes)
        c.make();
    // Shows that the edits were signalled at all. The list is then emptied so that only the
    // signals sent by Cancel are counted.
    ASSERT_FALSE(signalled.isEmpty());
    signalled.clear();
    FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Cancel)->click();

    EXPECT_FALSE(FilterDialogProbe::kalmanBox(*d)->isChecked());
    EXPECT_FALSE(FilterDialogProbe::dforgBox(*d)->isChecked());
    EXPECT_FALSE(FilterDialogProbe::scatterBox(*d)->isChecked());
    EXPECT_EQ(FilterDialogProbe::nEdit(*d)->text(), "120");
    EXPECT_EQ(FilterDialogProbe::wgEdit(*d)->text(), "35.5");
    EXPECT_EQ(FilterDialogProbe::framesEdit(*d)->text(), "6");
    // Several boxes and fields are put back, but listeners hear of it once, with everything
    // already restored.
    ASSERT_EQ(signalled.size(), 1);
    const LiveFilterSwitches after = signalled.first();
    EXPECT_EQ(after.kalman, before.kalman);
    EXPECT_EQ(after.dforg, before.dforg);
    EXPECT_EQ(after.scatter, before.scatter);
    EXPECT_EQ(after.nText, before.nText);
    EXPECT_EQ(after.wgText, before.wgText);
    double q = 0, r = 0;
    EXPECT_EQ(storedKalman(&q, &r), 0);
    int n = 0;
    double wg = 0;
    // The return value is the stored Dforg mode. It was 2 before the edits and must still be 2,
    // with both numbers back at 120 and 35.5.
    EXPECT_EQ(ConfigManager::getInstance()->getDforg(&n, &wg), 2);
    EXPECT_EQ(n, 120);
    EXPECT_EQ(wg, 35.5);
    EXPECT_EQ(ConfigManager::getInstance()->getMultipleScattering(), 6);

    // Loads again from the files, to make sure that the restored values were written and not just
    // shown.
    d = restart();
    EXPECT_FALSE(FilterDialogProbe::kalmanBox(*d)->isChecked());
    EXPECT_EQ(FilterDialogProbe::nEdit(*d)->text(), "120");
    EXPECT_EQ(FilterDialogProbe::wgEdit(*d)->text(), "35.5");
}

TEST_F(FilterDialogTest, TickingTheKalmanBoxStoresItsState)
{
    FilterDialog *d = open();
    FilterDialogProbe::qEdit(*d)->setText("12.5");
    click(FilterDialogProbe::kalmanBox(*d), true);
    double q = 0, r = 0;
    EXPECT_EQ(storedKalman(&q, &r), 1);
    // Typing would have cut this down to 12; ticking the box hands over the whole value of the
    // field.
    EXPECT_EQ(kalman.get()->Q, 12.5); // no truncation on a click
    click(FilterDialogProbe::kalmanBox(*d), false);
    EXPECT_EQ(storedKalman(&q, &r), 0);
    // The slot without its argument reads false.
    click(FilterDialogProbe::kalmanBox(*d), true);
    // Calls the slot by name without an argument, so its default applies. The box was just ticked,
    // yet mode 0 is stored: the mode follows the argument and not the box.
    QMetaObject::invokeMethod(d, "karlmanFilterClicked");
    EXPECT_EQ(storedKalman(&q, &r), 0);
    // A checked box comes back checked for stored modes 1 and 2 only.
    for (int mode : {1, 2, 0, 3}) {
        // Writes the mode straight to the store, so that modes the dialog does not write by itself
        // here, such as 2 and 3, are tried too.
        ConfigManager::getInstance()->setKalmanFilter(mode, 0, 1, 1);
        d = restart();
        EXPECT_EQ(FilterDialogProbe::kalmanBox(*d)->isChecked(), mode == 1 || mode == 2) << mode;
    }
}

TEST_F(FilterDialogTest, DforgEditsAreStoredAndShownAfterARestartWithTheBoxUnchecked)
{
    FilterDialog *d = open();
    // Only the state changes, as no click is sent. The stored mode of 2 checked below therefore
    // comes from typing in the field.
    FilterDialogProbe::dforgBox(*d)->setChecked(true);
    type(FilterDialogProbe::nEdit(*d), "120");
    int n = 0;
    double wg = 0;
    EXPECT_EQ(ConfigManager::getInstance()->getDforg(&n, &wg), 2);
    EXPECT_EQ(n, 120);
    // Editing N stores both parameters together, so Wg is saved with the 200 its field shows.
    EXPECT_EQ(wg, 200.0);
    type(FilterDialogProbe::wgEdit(*d), "35.5");
    EXPECT_EQ(ConfigManager::getInstance()->getDforg(&n, &wg), 2);
    EXPECT_EQ(wg, 35.5);
    // A Wg below one is not stored (integer part 0); the last stored value stays.
    type(FilterDialogProbe::wgEdit(*d), "0.5");
    ConfigManager::getInstance()->getDforg(&n, &wg);
    EXPECT_EQ(wg, 35.5);

    d = restart();
    EXPECT_EQ(FilterDialogProbe::nEdit(*d)->text(), "120");
    EXPECT_EQ(FilterDialogProbe::wgEdit(*d)->text(), "35.5");
    // The parameters survive a restart but the switch does not: the box comes back unchecked even
    // though mode 2 is stored.
    EXPECT_FALSE(FilterDialogProbe::dforgBox(*d)->isChecked());

    // Stored mode 0: the start texts stay.
    ConfigManager::getInstance()->setDforg(0, 7, 8);
    d = restart();
    // With mode 0 the stored 7 and 8 are ignored, and the fields show their starting texts.
    EXPECT_EQ(FilterDialogProbe::nEdit(*d)->text(), "250");
    EXPECT_EQ(FilterDialogProbe::wgEdit(*d)->text(), "200");
}

TEST_F(FilterDialogTest, ScatterFramesAreStoredWhenPositive)
{
    FilterDialog *d = open();
    EXPECT_EQ(FilterDialogProbe::framesEdit(*d)->text(), "10");
    // With nothing stored the settings answer 2 while the field shows 10. Opening the dialog does
    // not bring the two into line; the first valid edit does.
    EXPECT_EQ(ConfigManager::getInstance()->getMultipleScattering(), 2);
    type(FilterDialogProbe::framesEdit(*d), "7");
    EXPECT_EQ(ConfigManager::getInstance()->getMultipleScattering(), 7);
    // Zero, a negative number and a word are refused, and so is "2.5": a frame count has to be a
    // whole number and is not cut down to 2 as a noise value would be. The 7 stored before must
    // survive each of them.
    for (const char *text : {"0", "-3", "x", "2.5"}) {
        FilterDialogProbe::framesEdit(*d)->setText(text);
        EXPECT_EQ(ConfigManager::getInstance()->getMultipleScattering(), 7) << text;
    }
}

TEST_F(FilterDialogTest, TextsThatAreNoNumberReadAsZero)
{
    FilterDialog *d = open();
    kalman.get()->Q = 5;
    // "nan" and "inf" are in the list because QString's number conversion accepts them, so they
    // must be turned away separately from plain words. None may disturb the 5 set above.
    for (const char *text : {"abc", "", "nan", "inf", "-4"}) {
        type(FilterDialogProbe::qEdit(*d), text);
        EXPECT_EQ(kalman.get()->Q, 5.0) << text;
    }
    double q = -1, r = -1;
    EXPECT_EQ(storedKalman(&q, &r), -1);
    type(FilterDialogProbe::nEdit(*d), "many");
    int n = 0;
    double wg = 0;
    // An N that is no number stores nothing at all, not even the valid Wg beside it.
    EXPECT_EQ(ConfigManager::getInstance()->getDforg(&n, &wg), -1);
    FilterDialogProbe::qEdit(*d)->setText("inf");
    // Saving does not skip a bad value as typing does: the infinite Q is taken as 0 and replaces
    // the 5 in the filter and in the store.
    d->save();
    EXPECT_EQ(kalman.get()->Q, 0.0);
    EXPECT_EQ(storedKalman(&q, &r), 0);
    EXPECT_EQ(q, 0.0);
}

TEST_F(FilterDialogTest, StoredNoiseReachesTheFilterAtStartAndReadsBackWithConfigparser)
{
    ConfigManager::getInstance()->setKalmanFilter(1, 0, 25.7, 400);
    FilterDialog *d = restart();
    EXPECT_EQ(FilterDialogProbe::qEdit(*d)->text(), "25.7");
    EXPECT_EQ(FilterDialogProbe::rEdit(*d)->text(), "400");
    EXPECT_TRUE(FilterDialogProbe::kalmanBox(*d)->isChecked());
    // The stored value reaches the new filter whole; the cut to the integer part belongs to typing
    // alone.
    EXPECT_EQ(kalman.get()->Q, 25.7);
    EXPECT_EQ(kalman.get()->R, 400.0);

    type(FilterDialogProbe::nEdit(*d), "300");
    type(FilterDialogProbe::framesEdit(*d), "4");
    type(FilterDialogProbe::qEdit(*d), "12");
    // Reads the settings file with Python's configparser, so the format is checked by a reader
    // other than the program's own. Setting optionxform to str keeps the case of the keys, which
    // configparser would otherwise turn to lower case.
    const QString out = TestSupport::runPython(
        "import configparser,sys\nc=configparser.ConfigParser()\nc.optionxform=str\nc.read(sys.argv[1])\n"
        "a=c['algorithms']\n"
        "print(a['kalmanFilter'], float(a['kalmanFilter_P']), float(a['kalmanFilter_Q']), float(a['kalmanFilter_R']),"
        " a['dforg'], a['dforg_n'], float(a['dforg_wg']), a['MultipleScattering'])",
        {softIni()});
    // The values follow the order of the print call. P was stored as 0 at the start and is now 12,
    // the same as Q, so storing an edited Q writes P along with it.
    EXPECT_EQ(out.trimmed(), "1 12.0 12.0 400.0 2 300 200.0 4");
}

TEST_F(FilterDialogTest, ResetClearsTheFilterUnlessAnAcquisitionRuns)
{
    FilterDialog *d = open();
    KarlmanFilter *filter = kalman.get();
    filter->Q = filter->R = 1;
    QVector<double> first = {10, 20};
    // The first frame gives the filter a state, without which there would be nothing for the reset
    // to clear.
    filter->update(first);
    // The button lives in the Kalman box, usable while the box is checked.
    FilterDialogProbe::kalmanBox(*d)->setChecked(true);
    workbench.setCollectState(COLLECT_CONTINUOUS);
    FilterDialogProbe::resetButton(*d)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts.at(0).kind, "information");
    EXPECT_EQ(prompter.prompts.at(0).title, "问题");
    EXPECT_EQ(prompter.prompts.at(0).text, "正在采集光谱，请先停止采集后再进行操作");
    // The state stayed: the next frame is filtered (gain 0.5 after one frame with Q = R).
    QVector<double> second = {20, 40};
    filter->update(second);
    // With a gain of 0.5 each point moves halfway from the first frame to the second: 10 + 0.5 *
    // (20 - 10) = 15 and 20 + 0.5 * (40 - 20) = 30. Unchanged values here would mean that the
    // refused reset had cleared the filter after all.
    EXPECT_EQ(second, (QVector<double>{15, 30}));

    workbench.setCollectState(COLLECT_IDLE);
    FilterDialogProbe::resetButton(*d)->click();
    // Still one prompt, the earlier refusal; a reset that is allowed happens without a message.
    EXPECT_EQ(prompter.prompts.size(), 1);
    QVector<double> fresh = {100, 200};
    filter->update(fresh);
    EXPECT_EQ(fresh, (QVector<double>{100, 200})); // a fresh start passes unchanged
    // The reset drops what was learned from earlier frames but keeps the noise settings.
    EXPECT_EQ(filter->Q, 1.0);
}

TEST_F(FilterDialogTest, TheSwitchboardReadsTheBoxesAndDforgFieldsAsTheyStand)
{
    FilterDialog *d = open();
    LiveFilterSwitches s = d->liveFilterSwitches();
    EXPECT_FALSE(s.kalman);
    EXPECT_FALSE(s.dforg);
    EXPECT_FALSE(s.scatter);
    EXPECT_EQ(s.nText, "250");
    EXPECT_EQ(s.wgText, "200");
    FilterDialogProbe::kalmanBox(*d)->setChecked(true);
    FilterDialogProbe::dforgBox(*d)->setChecked(true);
    FilterDialogProbe::scatterBox(*d)->setChecked(true);
    // The integer part is 0, which is no usable N. The switches still carry the text as it stands,
    // and the conversion refuses it.
    FilterDialogProbe::nEdit(*d)->setText("0.9");
    s = d->liveFilterSwitches();
    EXPECT_TRUE(s.kalman && s.dforg && s.scatter);
    // Null pointers ask only whether the parameters are usable, without fetching them.
    EXPECT_FALSE(s.dforgParameters(nullptr, nullptr));
}

// ---- controls made on the first showing ---------------------------------------------------

namespace {
// The Tab key's stops in a window, in order: the object name, or the class and text where unnamed.
QStringList filterTabStops(QWidget &window)
{
    QStringList names;
    // Every stop needs a readable name, so buttons and boxes give their caption, and fields give
    // their content with a prefix that tells them from captions. A widget of another kind appears
    // under its class name.
    for (QWidget *w : TestSupport::tabStopWidgets(window)) {
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            names.append(button->text());
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            names.append(box->title());
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            names.append(QStringLiteral("edit:") + edit->text());
        else
            names.append(w->metaObject()->className());
    }
    return names;
}
} // namespace

TEST_F(FilterDialogTest, ADialogNotShownHasNoControlsAndSwitchesAsStored)
{
    ConfigManager::getInstance()->setKalmanFilter(1, 0, 12.5, 300);
    ConfigManager::getInstance()->setDforg(2, 120, 80.5);
    FilterDialog *d = restart();
    // Searches the children directly, before the first use of the probe, to show that the dialog
    // is still without controls at this point.
    EXPECT_TRUE(d->findChildren<QLineEdit *>().isEmpty());
    EXPECT_TRUE(d->findChildren<QDialogButtonBox *>().isEmpty());
    EXPECT_EQ(d->windowTitle(), "滤波器设置");
    // The filter in use and the switchboard are the stored ones before any showing.
    EXPECT_EQ(kalman.get()->Q, 12.5);
    EXPECT_EQ(kalman.get()->R, 300.0);
    LiveFilterSwitches s = d->liveFilterSwitches();
    EXPECT_TRUE(s.kalman);
    // Dforg is off although mode 2 is stored, in the same way as its box comes back unchecked.
    // Only the Kalman switch is taken from the store.
    EXPECT_FALSE(s.dforg);
    EXPECT_FALSE(s.scatter);
    EXPECT_EQ(s.nText, "120");
    EXPECT_EQ(s.wgText, "80.5");
    int n = 0;
    double wg = 0;
    ASSERT_TRUE(s.dforgParameters(&n, &wg));
    EXPECT_EQ(n, 120);
    EXPECT_EQ(wg, 80.5);
    // The values that Cancel returns to are also ready before the controls exist, the number and
    // the text both taken from the store.
    EXPECT_EQ(d->savedQ, 12.5);
    EXPECT_EQ(d->savedRText, "300");
    // Nothing was asked of the operator and nothing written.
    EXPECT_TRUE(prompter.prompts.isEmpty());
    double q = 0, r = 0;
    EXPECT_EQ(storedKalman(&q, &r), 1);
    EXPECT_EQ(q, 12.5);

    d->show();
    // The first showing makes the five fields: Q, R, N, Wg and frames. They must show the same
    // values that the dialog answered with while it had no controls.
    ASSERT_EQ(d->findChildren<QLineEdit *>().size(), 5);
    EXPECT_EQ(FilterDialogProbe::qEdit(*d)->text(), "12.5");
    EXPECT_EQ(FilterDialogProbe::rEdit(*d)->text(), "300");
    EXPECT_EQ(FilterDialogProbe::nEdit(*d)->text(), "120");
    EXPECT_EQ(FilterDialogProbe::wgEdit(*d)->text(), "80.5");
    EXPECT_EQ(FilterDialogProbe::framesEdit(*d)->text(), "10");
    EXPECT_TRUE(FilterDialogProbe::kalmanBox(*d)->isChecked());
    // Taken again after the showing, because creating and filling the controls must not change any
    // switch.
    const LiveFilterSwitches shown = d->liveFilterSwitches();
    EXPECT_EQ(shown.kalman, s.kalman);
    EXPECT_EQ(shown.dforg, s.dforg);
    EXPECT_EQ(shown.scatter, s.scatter);
    EXPECT_EQ(shown.nText, s.nText);
    EXPECT_EQ(shown.wgText, s.wgText);
    // Filling the new field must not count as typing, which would cut 12.5 down to 12 in the
    // filter.
    EXPECT_EQ(kalman.get()->Q, 12.5);
    EXPECT_EQ(kalman.get()->R, 300.0);
}

TEST_F(FilterDialogTest, ControlsMadeOnTheFirstShowingAreConnected)
{
    FilterDialog *d = open();
    // Makes the controls through a real showing, so the edits below test the connections set up at
    // that time.
    d->show();
    type(FilterDialogProbe::qEdit(*d), "33");
    EXPECT_EQ(kalman.get()->Q, 33.0);
    type(FilterDialogProbe::framesEdit(*d), "6");
    EXPECT_EQ(ConfigManager::getInstance()->getMultipleScattering(), 6);
    click(FilterDialogProbe::kalmanBox(*d), true);
    double q = 0, r = 0;
    EXPECT_EQ(storedKalman(&q, &r), 1);
    FilterDialogProbe::buttonBox(*d)->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(d->isVisible());
    // The opening value of a fresh store, put back although the typed 33 had already reached the
    // filter.
    EXPECT_EQ(kalman.get()->Q, 0.0);
}

TEST_F(FilterDialogTest, TheTabKeyGoesThroughTheControlsInTheOrderTheyAreMade)
{
    FilterDialog *d = open();
    d->show();
    // The order is that of creation: the two dialog buttons, the three group boxes, the five
    // fields and the reset button. The fields are told apart by their starting texts, so a changed
    // default also changes this list.
    EXPECT_EQ(filterTabStops(*d),
              QStringList({"OK", "Cancel", "卡尔曼滤波 [适合连续采集，不适用拉曼模式]", "Dforg滤波 [适合拉曼采集]",
                           "多元散射校正 [适合连续采集]", "edit:0", "edit:0", "edit:250", "edit:200", "edit:10",
                           "重置滤波参数"}));
}
