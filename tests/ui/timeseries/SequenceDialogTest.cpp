// The two time-sequence dialogs on a plot page and a record store of their own: the entry list,
// the run's states and its timer, each sample drawn and recorded, the series shown again and the
// per-entry CSV files read back with Python.
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ScriptedPrompter.h"
#include "ui/timeseries/SequencePlot.h"
#include "ui/timeseries/SequenceSeries.h"
#include "SettingsSandbox.h"
#include "records/SpectrumRecord.h"
#include "FixedZone.h"
#include "TestSupport.h"
#include "ui/timeseries/TimeSequenceDialog.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "ChildWidget.h"
#include "PlotOf.h"

#include <gtest/gtest.h>

#include "ui/plots/QcpInclude.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QScrollBar>

#include <ctime>
#include <memory>
#include <ostream>

namespace {

// What the dialogs asked of the window.
struct WindowLog
{
    // The tests pin three values of this state: 2 before a start and after a stop, 0 while a run
    // is on, 5 while it is paused. The default therefore means that no run is under way.
    int sequenceState = 2;
    // One pair per acquisition request: the run file the dialog passed and its collect mode.
    QList<QPair<QString, int>> collects;
    // Logged as a history rather than a last value, so a test can also prove that a call was not
    // made, as with an interval of zero.
    QList<bool> actions;
    QList<bool> tabs;
    QStringList periodPaths;
    int finished = 0;
    int itemResets = 0;
};

// The device panel, the window and the period page around the dialogs: each request is logged,
// the collect state goes to the workbench as the window's periodic command sets it, and the
// period page's fields and controls are plain widgets of the test.
class LoggingNeighbours : public SequenceDeviceHost, public SequenceWindowHost, public SequencePeriodPageHost
{
public:
    // Keeps references only, so the log, the state and the store must outlive this object. The
    // fixture ensures it by declaring them first.
    LoggingNeighbours(WindowLog &log, WorkbenchState &state, DataSource &store) : log(log), state(state), store(store) {}

    // The state lives in the shared log, not in a dialog. Both dialogs read and write the same
    // value, which is how a pause in one of them holds the run of the other.
    int sequenceState() const override { return log.sequenceState; }
    void setSequenceState(int s) override { log.sequenceState = s; }
    int deviceCount() const override { return devices; }
    int laserCount() const override { return lasers; }

    // Accepts each request without acquiring anything. No spectrum follows on its own, so a test
    // plays the rest of the cycle by calling sampleSpectrum or scheduleNextSample itself.
    bool periodCollect(const QString &path, int mode) override
    {
        log.collects.append({path, mode});
        // Leaves the state on the mode of the series until something else sets it back. No step
        // here returns it to idle.
        state.setCollectState(mode);
        return true;
    }
    void collectFinished() override { ++log.finished; }
    void setPeriodSavePath(const QString &p) override { log.periodPaths << p; }
    void setCollectActionsEnabled(bool on) override { log.actions << on; }
    void setTimeSeriesTabVisible(bool on) override { log.tabs << on; }
    void resetPlotItems() override { ++log.itemResets; }
    DataSource *recordStore() override { return &store; }

    // Field 0 holds the sample count, field 1 the start time and field 2 the time of the latest
    // sample, which has only dashes until showSample replaces them.
    void showRunStart(const QString &clockText) override
    {
        fields[0]->setText(QStringLiteral("0"));
        fields[1]->setText(clockText);
        fields[2]->setText(QStringLiteral("-:-:-"));
    }
    // Leaves field 1 alone, so the start time stays on display for the whole run.
    void showSample(int count, const QString &timeText) override
    {
        fields[0]->setText(QString::number(count));
        fields[2]->setText(timeText);
    }
    void setRunControlsEnabled(bool on) override
    {
        for (QWidget *w : periodControls)
            w->setEnabled(on);
    }

    // One device and one laser let a start pass the hardware checks by default. A test lowers
    // these numbers to provoke a refusal.
    int devices = 1;
    int lasers = 1;
    // Null until SetUp fills them, and showRunStart and showSample do not check. The widgets
    // belong to the page, so the pointers are good only as long as it lives.
    QLineEdit *fields[3] = {};
    QWidget *periodControls[3] = {};

private:
    WindowLog &log;
    WorkbenchState &state;
    DataSource &store;
};

// Gives each test both dialogs on one plot page, with one spectrum in the store, scripted answers
// to prompts and a clock that the test sets. Both dialogs get the same neighbours, so effects of
// one on the other can be observed.
class SequenceDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("sequence");
        Prompter::setInstance(&prompter);
        folder = TestSupport::makeTempDir("sequence");
        sandbox->store()->setXAxisType(1);
        workbench.chooseRunningMode(RUNNING_MODE_SPECTROMETER);
        // The store needs one record before setRecord is called, since that function rewrites the
        // arrays at index 0. The record goes in with empty arrays and gets its spectrum below.
        SpectrumRecord record;
        record.insert(RecordKey::Id, QUuid::createUuid());
        store.append(SpectrumArraySet(), record);
        // 500, 500.5, ..., 509.5 nm
        QVector<double> x, y;
        // Intensity follows wavelength as y = 100 + 2 * (x - 500): 505 nm is pixel 10 with y 110.
        // The expected means in the tests can be worked out from this.
        for (int i = 0; i < 20; ++i) {
            x << 500.0 + 0.5 * i;
            y << 100.0 + i;
        }
        setRecord(x, y);
        page = std::make_unique<SequencePlot>();
        page->resize(1000, 600);
        // The loop variable is a reference to the pointer, so the assignment fills the array of
        // the neighbours and not a copy. The page is the parent and deletes the widgets.
        for (QLineEdit *&field : neighbours.fields)
            field = new QLineEdit(page.get());
        for (QWidget *&control : neighbours.periodControls)
            control = new QPushButton(page.get());
        // The run's end clears the periodic flag the period page set.
        workbench.setPeriodicRunActive(true);
        // The page is the Qt parent of both dialogs while the unique_ptr members own them too.
        // TearDown has to destroy the dialogs before the page, or they would be deleted twice.
        intensity = std::make_unique<SequenceIntensityDialog>(host(), page.get());
        xOffset = std::make_unique<SequenceXOffsetDialog>(host(), page.get());
        // The lambda reads nowMs at each call, so assigning to the member moves the time the
        // dialogs see without waiting. The sampling timer still runs in real time, which is why
        // some tests use waitFor.
        for (TimeSequenceDialog *d : dialogs())
            d->setClock([this] { return nowMs; });
    }

    void TearDown() override
    {
        // The dialogs go first: a deleted child takes itself off its parent's list, so the page
        // does not delete it again. The prompter is a member of the fixture and is unregistered
        // before it is destroyed.
        intensity.reset();
        xOffset.reset();
        page.reset();
        Prompter::setInstance(nullptr);
        sandbox.reset();
    }

    QList<TimeSequenceDialog *> dialogs() { return {intensity.get(), xOffset.get()}; }

    // One object plays the device, the window and the period page, so the calls of all three roles
    // meet in one log. The workbench state is passed directly because the tests read it back.
    TimeSequenceNeighbours host()
    {
        TimeSequenceNeighbours h;
        h.state = &workbench;
        h.device = &neighbours;
        h.window = &neighbours;
        h.periodPage = &neighbours;
        return h;
    }

    // Copies the arrays of record 0, replaces the processed pair and writes them back, so the
    // other arrays of the record survive. Calling it again between two samples makes the next
    // sample see a new spectrum.
    void setRecord(const QVector<double> &x, const QVector<double> &y)
    {
        SpectrumArraySet arrays = store.arraysOf(0);
        arrays.processedWavelengths = x;
        arrays.processedSpectra = y;
        store.setArraysAt(0, arrays);
    }

    // Goes through the two edits as an operator would. The texts stay there afterwards, so a
    // following addSingleWave would take the start wavelength left behind. A refused entry shows
    // only as a prompt and an unchanged key list.
    static void addRange(TimeSequenceDialog *d, const QString &s, const QString &e)
    {
        childNamed<QLineEdit>(*d, "startEdit")->setText(s);
        childNamed<QLineEdit>(*d, "endEdit")->setText(e);
        d->addRangeWave();
    }

    // Starts a run into a new file of the folder.
    bool start(TimeSequenceDialog *d, const QString &name = "run.csv")
    {
        // The answer has to be queued before startSequence, which opens the file dialog during the
        // call. With no answer queued the dialog counts as cancelled.
        prompter.pathAnswers << folder + '/' + name;
        d->startSequence();
        // A run that has begun disables the start button, while a refused or cancelled start
        // leaves it enabled. The button therefore tells the two apart, also for a run that has no
        // timer.
        return !childNamed<QPushButton>(*d, "startButton")->isEnabled();
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    QString folder;
    DataSource store;
    std::unique_ptr<SequencePlot> page;
    std::unique_ptr<SequenceIntensityDialog> intensity;
    std::unique_ptr<SequenceXOffsetDialog> xOffset;
    // Members are built in the order of declaration, and neighbours binds to log, workbench and
    // store. Moving it above them would hand it references to objects not yet constructed.
    WindowLog log;
    WorkbenchState workbench;
    LoggingNeighbours neighbours{log, workbench, store};
    // These four references are short names for members of neighbours, so writing devices = 0 in a
    // test changes what deviceCount() returns to the dialogs.
    QLineEdit *(&fields)[3] = neighbours.fields;
    QWidget *(&periodControls)[3] = neighbours.periodControls;
    int &devices = neighbours.devices;
    int &lasers = neighbours.lasers;
    qint64 nowMs = 1700000000000;
};

QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Gives an empty string when the group has no form layout or the field has no text label. A field
// placed in the wrong group then fails the comparison of texts instead of crashing the test.
QString rowLabel(QGroupBox *group, QWidget *field)
{
    auto *form = qobject_cast<QFormLayout *>(group->layout());
    auto *label = form ? qobject_cast<QLabel *>(form->labelForField(field)) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

// ---- widgets ----------------------------------------------------------------------------------

TEST_F(SequenceDialogTest, BothDialogsShareTheLayoutAndDifferInTheirTexts)
{
    // One row per dialog, holding just what differs between them. The texts and states that both
    // share are written out in the loop, so a new common widget is checked in one place.
    struct Expected
    {
        TimeSequenceDialog *dialog;
        QString title, intervalGroup, wavelengthGroup, start, end, rangeRow, rangeButton, deleteRow;
        bool single;
        int mode;
    };
    const QList<Expected> table = {
        {intensity.get(), "Y轴幅值 时序测量", "Y轴幅值 时序图 - 采集间隔", "Y轴幅值 时序图 - 波长参数", "起始波长：",
         "结束波长：", "添加波长范围 [起始波长 ~ 结束波长]  ", "添加范围", "删除单点波长 / 删除范围    ", true,
         COLLECT_INTENSITY_SERIES},
        {xOffset.get(), "最大强度对应X轴波长 时序测量", "最大强度对应X轴波长 时序图 - 采集间隔",
         "最大强度对应X轴波长 时序图 - 波长参数", "峰位检测 起始波长：", "峰位检测 结束波长：",
         "添加峰位检测范围 [起始波长 ~ 结束波长]  ", "添加峰位检测范围", "删除检测范围    ", false, COLLECT_PEAK_SERIES},
    };
    for (const Expected &e : table) {
        TimeSequenceDialog *d = e.dialog;
        SCOPED_TRACE(e.title.toStdString());
        EXPECT_EQ(d->windowTitle(), e.title);
        EXPECT_EQ(d->minimumWidth(), 600);
        EXPECT_EQ(d->maximumWidth(), 600);
        // The label of a field in the form of its group box.
        auto row = [d](const char *group, const char *field) {
            return rowLabel(childNamed<QGroupBox>(*d, group), childNamed<QWidget>(*d, field));
        };
        EXPECT_EQ(childNamed<QGroupBox>(*d, "intervalGroup")->title(), e.intervalGroup);
        EXPECT_EQ(childNamed<QGroupBox>(*d, "wavelengthGroup")->title(), e.wavelengthGroup);
        EXPECT_EQ(childNamed<QGroupBox>(*d, "listGroup")->title(), "已选波长范围");
        EXPECT_EQ(row("intervalGroup", "ultraFastCheck"), "超高速连续采集 [最长持续时间10分钟]：   ");
        EXPECT_EQ(row("intervalGroup", "intervalEdit"), "慢速间隔采集时间 (ms) [最小100ms]：   ");
        EXPECT_EQ(row("wavelengthGroup", "startEdit"), e.start);
        EXPECT_EQ(row("wavelengthGroup", "endEdit"), e.end);
        EXPECT_EQ(row("wavelengthGroup", "addRangeButton"), e.rangeRow);
        EXPECT_EQ(childNamed<QPushButton>(*d, "addRangeButton")->text(), e.rangeButton);
        EXPECT_EQ(row("listGroup", "rangeCombo"), "范围列表：   ");
        EXPECT_EQ(row("listGroup", "deleteButton"), e.deleteRow);
        EXPECT_EQ(childNamed<QPushButton>(*d, "deleteButton")->text(), "删除");
        // Only the intensity dialog offers single wavelengths: the button may be missing.
        QPushButton *single = d->findChild<QPushButton *>(QStringLiteral("addSingleButton"));
        EXPECT_EQ(single != nullptr, e.single);
        if (single) {
            EXPECT_EQ(single->text(), "添加波长");
            EXPECT_EQ(rowLabel(childNamed<QGroupBox>(*d, "wavelengthGroup"), single), "添加单个波长点 [波长]");
        }
        // The box is disabled for the operator, but setChecked still works on a disabled widget.
        // That lets the test show that ultraFast() follows the check mark, after which the box is
        // put back to unchecked.
        EXPECT_FALSE(childNamed<QCheckBox>(*d, "ultraFastCheck")->isChecked());
        EXPECT_FALSE(childNamed<QCheckBox>(*d, "ultraFastCheck")->isEnabled());
        EXPECT_TRUE(childNamed<QCheckBox>(*d, "ultraFastCheck")->text().isEmpty());
        EXPECT_FALSE(d->ultraFast());
        childNamed<QCheckBox>(*d, "ultraFastCheck")->setChecked(true);
        EXPECT_TRUE(d->ultraFast());
        childNamed<QCheckBox>(*d, "ultraFastCheck")->setChecked(false);
        EXPECT_EQ(childNamed<QLineEdit>(*d, "intervalEdit")->text(), "100");
        // Without a validator the edit takes any text. What happens with "0" or "abc" is thus
        // decided at the start, as the test of the zero interval shows.
        EXPECT_EQ(childNamed<QLineEdit>(*d, "intervalEdit")->validator(), nullptr);
        QStringList buttons;
        for (const char *name : {"startButton", "pauseButton", "resumeButton", "stopButton", "showButton", "exportButton"})
            buttons << childNamed<QPushButton>(*d, name)->text();
        EXPECT_EQ(buttons, QStringList({"开始时序采集", "暂停", "恢复", "停止", "显示时序图", "导出时序图"}));
        EXPECT_EQ(d->collectMode(), e.mode);
        // The extremes begin crossed over, the minimum high and the maximum at 0, so the first
        // sample can replace both: a mean of 104.5 lowers the one and raises the other to 104.5.
        EXPECT_EQ(d->series.valueMin, 99999.0);
        EXPECT_EQ(d->series.valueMax, 0.0);
        EXPECT_FALSE(childNamed<QPushButton>(*d, "resumeButton")->isEnabled()) << "nothing to resume before a start";

        const QMetaObject *meta = d->metaObject();
        QStringList slotNames;
        // Counting starts at the first method declared by TimeSequenceDialog and runs to the end
        // of the concrete class, so slots added by a subclass are listed too. Adding, renaming or
        // reordering a slot breaks the exact comparison below.
        for (int i = TimeSequenceDialog::staticMetaObject.methodOffset(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Slot)
                slotNames << meta->method(i).name();
        EXPECT_EQ(slotNames, QStringList({"startSequence", "pauseSequence", "resumeSequence", "stopSequence",
                                      "showSequence", "delWave", "addSingleWave", "addRangeWave", "exportClick"}));
    }
}

// Clicks the real buttons, so a missing connection fails here even though the other tests, which
// call the slots directly, would pass.
TEST_F(SequenceDialogTest, TheButtonsReachTheirSlots)
{
    childNamed<QLineEdit>(*intensity, "startEdit")->setText("500");
    childNamed<QPushButton>(*intensity, "addSingleButton")->click();
    // The start edit still holds 500 from the single wavelength, so only the end is needed to make
    // the range "500,510".
    childNamed<QLineEdit>(*intensity, "endEdit")->setText("510");
    childNamed<QPushButton>(*intensity, "addRangeButton")->click();
    EXPECT_EQ(intensity->series.keys, QStringList({"500,510", "500"}));
    // Adding an entry also selects it in the combo box, so the delete removes the range just added
    // and leaves "500".
    childNamed<QPushButton>(*intensity, "deleteButton")->click();
    EXPECT_EQ(intensity->series.keys, QStringList({"500"}));
    prompter.pathAnswers << folder + "/clicked.csv";
    childNamed<QPushButton>(*intensity, "startButton")->click();
    EXPECT_EQ(log.sequenceState, 0);
    childNamed<QPushButton>(*intensity, "pauseButton")->click();
    EXPECT_EQ(log.sequenceState, 5);
    childNamed<QPushButton>(*intensity, "resumeButton")->click();
    EXPECT_EQ(log.sequenceState, 0);
    childNamed<QPushButton>(*intensity, "stopButton")->click();
    EXPECT_EQ(log.sequenceState, 2);
    childNamed<QPushButton>(*intensity, "showButton")->click();
    EXPECT_EQ(log.itemResets, 1);
    prompter.pathAnswers << folder + "/export.csv";
    childNamed<QPushButton>(*intensity, "exportButton")->click();
    // The run took no sample, yet the entry gets its file. The name is the chosen base with the
    // key appended before the suffix.
    EXPECT_TRUE(QFileInfo::exists(folder + "/export-500.csv"));
}

// ---- keys -------------------------------------------------------------------------------------

TEST_F(SequenceDialogTest, EntriesAreCheckedAndListedNewestFirst)
{
    struct Case
    {
        QString text;
        QString message; // empty: accepted
        QString key;
    };
    // The check looks at the characters and not at the number: a sign or a blank is refused, while
    // "1.2.3" has just digits and dots, passes, fails to convert and becomes "0". Accepted numbers
    // are cut to six significant digits, so 532.123456 becomes "532.123".
    const QList<Case> cases = {
        {"+5", "波长只能为数字", ""},  {" 5", "波长只能为数字", ""}, {"", "所选波长为空", ""},
        {"1.2.3", "", "0"},          {"532.123456", "", "532.123"}, {"500", "", "500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        prompter.prompts.clear();
        // The accepted entries pile up over the cases, so each case is compared with the list just
        // before it and not with a fixed size.
        const QStringList before = intensity->series.keys;
        childNamed<QLineEdit>(*intensity, "startEdit")->setText(c.text);
        intensity->addSingleWave();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.prompts.isEmpty());
            ASSERT_EQ(intensity->series.keys.size(), before.size() + 1);
            EXPECT_EQ(intensity->series.keys.first(), c.key);
            EXPECT_EQ(childNamed<QComboBox>(*intensity, "rangeCombo")->itemText(0), c.key);
            EXPECT_EQ(childNamed<QComboBox>(*intensity, "rangeCombo")->currentIndex(), 0);
        } else {
            ASSERT_EQ(prompter.prompts.size(), 1);
            EXPECT_EQ(prompter.prompts[0].kind, "information");
            EXPECT_EQ(prompter.prompts[0].title, "问题");
            EXPECT_EQ(prompter.prompts[0].text, c.message);
            EXPECT_EQ(intensity->series.keys, before);
        }
    }
    // A range checks its end the same way.
    prompter.prompts.clear();
    // The start is valid here, so the message can come only from the end of the range.
    addRange(intensity.get(), "500", "-3");
    EXPECT_EQ(prompter.texts(), QStringList({"波长只能为数字"}));
    addRange(intensity.get(), "500", "");
    EXPECT_EQ(prompter.texts().last(), "所选波长为空");
}

// The key joins the two ends with a comma, while the combo box shows them with " - " between. The
// two lists are kept in step by index, which is what a delete relies on.
TEST_F(SequenceDialogTest, ARangeAfterAWavelengthGivesBothKeysNewestFirst)
{
    childNamed<QLineEdit>(*intensity, "startEdit")->setText("500");
    intensity->addSingleWave();
    addRange(intensity.get(), "500", "510");
    EXPECT_EQ(intensity->series.keys, QStringList({"500,510", "500"}));
    EXPECT_EQ(comboItems(childNamed<QComboBox>(*intensity, "rangeCombo")), QStringList({"500 - 510", "500"}));
    // No duplicate check, and the ends are not put in order.
    addRange(intensity.get(), "510", "500");
    addRange(intensity.get(), "510", "500");
    EXPECT_EQ(intensity->series.keys.mid(0, 2), QStringList({"510,500", "510,500"}));
}

// Keys and recorded series are paired by index alone. Deleting a key shifts the later keys down
// but not the series, so the pairing is right again only after a start has laid out new series.
TEST_F(SequenceDialogTest, ADeleteKeepsTheSeriesSoLaterKeysPairWithOtherSeriesUntilTheNextStart)
{
    addRange(intensity.get(), "500", "501");  // mean of 100, 101 = 100.5
    addRange(intensity.get(), "505", "506");  // 110.5
    ASSERT_TRUE(start(intensity.get()));
    intensity->sampleSpectrum();
    // The newest entry comes first: 505 to 506 covers pixels 505 and 505.5 with y 110 and 111,
    // mean 110.5. The older range 500 to 501 gives 100.5 at index 1.
    EXPECT_EQ(intensity->series.values, QList<QVector<double>>({{110.5}, {100.5}}));
    intensity->stopSequence();
    childNamed<QComboBox>(*intensity, "rangeCombo")->setCurrentIndex(0);
    intensity->delWave();
    EXPECT_EQ(intensity->series.keys, QStringList({"500,501"}));
    EXPECT_EQ(comboItems(childNamed<QComboBox>(*intensity, "rangeCombo")), QStringList({"500 - 501"}));
    ASSERT_EQ(intensity->series.values.size(), 2) << "the recorded series stay";
    // Export pairs the remaining key with the first series, which was recorded for 505..506.
    prompter.pathAnswers << folder + "/paired.csv";
    intensity->exportClick();
    QFile paired(folder + "/paired-500,501.csv");
    ASSERT_TRUE(paired.open(QIODevice::ReadOnly));
    EXPECT_TRUE(paired.readAll().endsWith("\n110.5,\n"));
    // The bounds of a delete: nothing outside the list.
    childNamed<QComboBox>(*intensity, "rangeCombo")->setCurrentIndex(-1);
    // With no selection the current index is -1, which must not reach the list. The call further
    // down, on an emptied list, covers the same bound.
    intensity->delWave();
    EXPECT_EQ(intensity->series.keys.size(), 1);
    childNamed<QComboBox>(*intensity, "rangeCombo")->setCurrentIndex(0);
    intensity->delWave();
    EXPECT_TRUE(intensity->series.keys.isEmpty());
    EXPECT_EQ(childNamed<QComboBox>(*intensity, "rangeCombo")->count(), 0);
    intensity->delWave();
    // The next start lays the series out for the keys again.
    addRange(intensity.get(), "500", "501");
    // The series of the first run are still in memory, so this start asks first. Without the
    // queued Yes it would not go ahead.
    prompter.buttonAnswers << QMessageBox::Yes;
    ASSERT_TRUE(start(intensity.get(), "again.csv"));
    EXPECT_EQ(intensity->series.values, QList<QVector<double>>({{}}));
}

// ---- start ------------------------------------------------------------------------------------

TEST_F(SequenceDialogTest, AStartIsRefusedWithoutEntriesDevicesOrALaserInRamanMode)
{
    struct Case
    {
        bool entry;
        int devices, lasers, mode;
        QString title, text;
    };
    const QList<Case> cases = {
        {false, 1, 1, RUNNING_MODE_SPECTROMETER, "问题", "所选波长为空"},
        {true, 0, 1, RUNNING_MODE_SPECTROMETER, "未发现设备", "没有找到合适的光谱仪器设备"},
        {true, 1, 0, RUNNING_MODE_RAMAN, "未发现设备", "没有找到合适的激光器设备"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Entries stay in a dialog, so each case gets a fresh one. The first case depends on
        // having none.
        auto d = std::make_unique<SequenceIntensityDialog>(host(), page.get());
        if (c.entry)
            addRange(d.get(), "500", "510");
        devices = c.devices;
        lasers = c.lasers;
        workbench.chooseRunningMode(c.mode);
        prompter.prompts.clear();
        // Assigned and not appended, so that a path left unused by one refused start does not
        // remain queued for the next case.
        prompter.pathAnswers = QStringList{folder + "/refused.csv"};
        d->startSequence();
        // File dialogs are recorded as prompts too. A count of one therefore shows that the
        // refusal came before the operator was asked for a file.
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].title, c.title);
        EXPECT_EQ(prompter.prompts[0].text, c.text);
        EXPECT_EQ(log.sequenceState, 2);
        EXPECT_TRUE(childNamed<QPushButton>(*d, "startButton")->isEnabled());
        EXPECT_FALSE(QFileInfo::exists(folder + "/refused.csv"));
    }
    // Outside Raman mode no laser is needed.
    workbench.chooseRunningMode(RUNNING_MODE_TRANSMISSION);
    devices = 1;
    lasers = 0;
    addRange(intensity.get(), "500", "510");
    EXPECT_TRUE(start(intensity.get()));
}

// Follows one start through its effects: the empty run file, the remembered folder, the counters
// and clock fields, one series and one curve per entry, the locked controls and the armed timer.
// Two entries and one foreign curve make the counts distinguishable.
TEST_F(SequenceDialogTest, AStartPreparesTheRunFileThePeriodPageAndThePlot)
{
    FixedZone zone("UTC");
    addRange(intensity.get(), "500", "510");
    childNamed<QLineEdit>(*intensity, "startEdit")->setText("505");
    intensity->addSingleWave();
    plotOf(*page)->addGraph(); // a curve of the time-series page stays
    nowMs = 1700000000000;       // 2023-11-14 22:13:20 UTC
    const QString path = folder + "/run.csv";
    prompter.pathAnswers << path;
    childNamed<QLineEdit>(*intensity, "intervalEdit")->setText("250");
    intensity->startSequence();
    EXPECT_EQ(intensity->runFile, path);
    QFile file(path);
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(sandbox->store()->getLastExportPath(), folder);
    EXPECT_EQ(intensity->sampleCounter, 0);
    // The start time is kept in whole seconds, the clock's milliseconds divided by 1000.
    EXPECT_EQ(intensity->startTime, 1700000000u);
    EXPECT_EQ(fields[0]->text(), "0");
    EXPECT_EQ(fields[1]->text(), "22:13:20");
    EXPECT_EQ(fields[2]->text(), "-:-:-");
    EXPECT_EQ(intensity->series.values.size(), 2);
    EXPECT_EQ(intensity->series.times.size(), 2);
    // One foreign curve plus one per entry. The dialog's curves are added behind those already
    // there, so its entry 0 is graph 1 of the plot and the two indexes must not be mixed up.
    EXPECT_EQ(plotOf(*page)->graphCount(), 3);
    ASSERT_EQ(intensity->graphs.size(), 2);
    EXPECT_EQ(intensity->graphs[0].data(), plotOf(*page)->graph(1));
    for (QWidget *w : periodControls)
        EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(log.sequenceState, 0);
    EXPECT_FALSE(childNamed<QPushButton>(*intensity, "startButton")->isEnabled());
    EXPECT_EQ(intensity->interval, 250);
    EXPECT_NE(intensity->timerId, 0);
    EXPECT_EQ(log.tabs, QList<bool>({true}));
    EXPECT_EQ(log.actions, QList<bool>({false}));
    // Whatever would change the entries, the interval or the chosen file is locked during a run,
    // since the series are laid out once at the start. Stopping and showing stay possible.
    for (const char *name : {"rangeCombo", "startEdit", "endEdit", "intervalEdit", "addSingleButton", "addRangeButton",
                             "deleteButton", "exportButton"})
        EXPECT_FALSE(childNamed<QWidget>(*intensity, name)->isEnabled()) << name;
    EXPECT_TRUE(childNamed<QPushButton>(*intensity, "stopButton")->isEnabled());
    EXPECT_TRUE(childNamed<QPushButton>(*intensity, "showButton")->isEnabled());
}

// The question depends on a former start having laid out series, not on samples in them. Both ways
// out, No and a cancelled file dialog, must leave the former run file, the state and the curves as
// they were.
TEST_F(SequenceDialogTest, ASecondStartAsksEvenWhenNothingWasRecordedAndNoOrCancelChangesNothing)
{
    addRange(intensity.get(), "500", "510");
    ASSERT_TRUE(start(intensity.get(), "first.csv"));
    intensity->stopSequence();
    prompter.prompts.clear();
    prompter.buttonAnswers << QMessageBox::No;
    prompter.pathAnswers << folder + "/second.csv";
    intensity->startSequence();
    // One prompt means that the question was the only one: after No, the file dialog is not
    // opened.
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "question");
    EXPECT_EQ(prompter.prompts[0].title, "问题");
    EXPECT_EQ(prompter.prompts[0].text, "内存中有数据未保存，是否开始新的采集？");
    EXPECT_EQ(intensity->runFile, folder + "/first.csv");
    EXPECT_EQ(log.sequenceState, 2);
    EXPECT_FALSE(QFileInfo::exists(folder + "/second.csv"));
    // Yes, then the file dialog is cancelled.
    prompter.pathAnswers.clear();
    prompter.buttonAnswers << QMessageBox::Yes;
    // Taken before the second attempt to show that the curves are rebuilt only once a file has
    // been chosen.
    const int graphsBefore = plotOf(*page)->graphCount();
    intensity->startSequence();
    EXPECT_EQ(intensity->runFile, folder + "/first.csv");
    EXPECT_EQ(log.sequenceState, 2);
    EXPECT_TRUE(childNamed<QPushButton>(*intensity, "startButton")->isEnabled());
    EXPECT_EQ(plotOf(*page)->graphCount(), graphsBefore);
}

TEST_F(SequenceDialogTest, ARunFileThatCannotBeMadeStopsTheStart)
{
    addRange(intensity.get(), "500", "510");
    // The parent folder does not exist and is not created by the start, so the file cannot be
    // made. The path has to appear in the message.
    prompter.pathAnswers << folder + "/missing/run.csv";
    intensity->startSequence();
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().title, "开始时序采集");
    EXPECT_TRUE(prompter.prompts.last().text.contains(folder + "/missing/run.csv"));
    EXPECT_EQ(log.sequenceState, 2);
    EXPECT_TRUE(childNamed<QPushButton>(*intensity, "startButton")->isEnabled());
}

// Text that is no number counts as zero. The run still begins, with state 0 and the start button
// disabled, but no timer is armed, and the steps that come with arming it, the locked controls and
// the tab, are left out.
TEST_F(SequenceDialogTest, AnIntervalOfZeroLeavesTheRunOnWithoutTimerAndTheControlsEnabled)
{
    for (const QString &text : {QString("0"), QString("abc")}) {
        SCOPED_TRACE(text.toStdString());
        auto d = std::make_unique<SequenceIntensityDialog>(host(), page.get());
        addRange(d.get(), "500", "510");
        childNamed<QLineEdit>(*d, "intervalEdit")->setText(text);
        // Assigns into the same object, so the reference held by neighbours stays good. The reset
        // is needed because the first pass ends with its run still on.
        log = WindowLog();
        ASSERT_TRUE(start(d.get()));
        EXPECT_EQ(log.sequenceState, 0);
        EXPECT_EQ(d->timerId, 0);
        EXPECT_TRUE(log.actions.isEmpty());
        EXPECT_TRUE(log.tabs.isEmpty());
        EXPECT_TRUE(childNamed<QLineEdit>(*d, "intervalEdit")->isEnabled());
        EXPECT_TRUE(childNamed<QPushButton>(*d, "exportButton")->isEnabled());
    }
}

// ---- state and timer --------------------------------------------------------------------------

TEST_F(SequenceDialogTest, StartPauseResumeStopGiveTheStatesOfTheSharedRun)
{
    addRange(intensity.get(), "500", "510");
    ASSERT_TRUE(start(intensity.get()));
    QList<int> states{log.sequenceState};
    intensity->pauseSequence();
    states << log.sequenceState;
    EXPECT_EQ(intensity->timerId, 0);
    intensity->resumeSequence();
    states << log.sequenceState;
    EXPECT_NE(intensity->timerId, 0);
    intensity->stopSequence();
    states << log.sequenceState;
    EXPECT_EQ(states, QList<int>({0, 5, 0, 2}));
    EXPECT_EQ(intensity->timerId, 0);
    // The stop clears the save path of the period page by setting an empty one, and does so once.
    // The pause before it must not touch the path.
    EXPECT_EQ(log.periodPaths, QStringList({QString()}));
    EXPECT_FALSE(workbench.periodicRunActive());
    EXPECT_EQ(log.finished, 1);
    EXPECT_EQ(workbench.collectState(), COLLECT_IDLE);
    // The start disables the collect actions and the stop enables them again. Pause and resume add
    // no entry, so the actions stay off during a pause.
    EXPECT_EQ(log.actions, QList<bool>({false, true}));
    for (QWidget *w : periodControls)
        EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(childNamed<QPushButton>(*intensity, "startButton")->isEnabled());
    EXPECT_TRUE(childNamed<QPushButton>(*intensity, "exportButton")->isEnabled());
    EXPECT_TRUE(childNamed<QComboBox>(*intensity, "rangeCombo")->isEnabled());
}

// The run state is shared while each dialog has its own timer. A pause from the other dialog
// cannot reach the timer, so the timer has to look at the state when it expires and when it would
// be armed again.
TEST_F(SequenceDialogTest, PausingOneDialogHoldsTheOthersRunAndALateSpectrumDoesNotArmTheTimer)
{
    addRange(xOffset.get(), "500", "510");
    ASSERT_TRUE(start(xOffset.get()));
    ASSERT_NE(xOffset->timerId, 0);
    intensity->pauseSequence();
    EXPECT_EQ(log.sequenceState, 5);
    // The x-offset dialog's timer expires in the paused run: no acquisition.
    ASSERT_TRUE(TestSupport::waitFor([&] { return xOffset->timerId == 0; }));
    EXPECT_TRUE(log.collects.isEmpty());
    // The spectrum of an acquisition that was under way arrives: nothing is armed.
    xOffset->scheduleNextSample();
    EXPECT_EQ(xOffset->timerId, 0);
    // Resumed from the other dialog, its own timer runs again.
    xOffset->resumeSequence();
    ASSERT_TRUE(TestSupport::waitFor([&] { return !log.collects.isEmpty(); }));
    // The request carries the file and the mode of the dialog whose run it is, although the pause
    // came from the intensity dialog.
    EXPECT_EQ(log.collects.first(), qMakePair(folder + "/run.csv", int(COLLECT_PEAK_SERIES)));
}

TEST_F(SequenceDialogTest, ResumeBeforeAnyStartDoesNothing)
{
    intensity->resumeSequence();
    EXPECT_EQ(log.sequenceState, 2);
    EXPECT_EQ(intensity->timerId, 0);
    EXPECT_TRUE(log.tabs.isEmpty());
    EXPECT_FALSE(childNamed<QPushButton>(*intensity, "resumeButton")->isEnabled());
}

// The timer fires once per arming. The next expiry needs scheduleNextSample, so a slow acquisition
// delays the following one instead of overlapping with it.
TEST_F(SequenceDialogTest, EachExpiryStartsOneAcquisitionAndCountsIt)
{
    FixedZone zone("UTC");
    addRange(intensity.get(), "500", "510");
    childNamed<QLineEdit>(*intensity, "intervalEdit")->setText("1");
    ASSERT_TRUE(start(intensity.get()));
    // Moved on by five seconds before the first expiry, so the time of the sample, 22:13:25,
    // differs from the start time 22:13:20.
    nowMs = 1700000005000;
    ASSERT_TRUE(TestSupport::waitFor([&] { return log.collects.size() == 1; }));
    EXPECT_EQ(intensity->timerId, 0) << "the timer waits for the processed spectrum";
    EXPECT_EQ(log.collects[0], qMakePair(folder + "/run.csv", int(COLLECT_INTENSITY_SERIES)));
    EXPECT_EQ(fields[0]->text(), "1");
    EXPECT_EQ(fields[2]->text(), "22:13:25");
    intensity->scheduleNextSample();
    ASSERT_TRUE(TestSupport::waitFor([&] { return log.collects.size() == 2; }));
    EXPECT_EQ(fields[0]->text(), "2");
    // The tab is shown once at the start and once when the next sample is scheduled.
    EXPECT_EQ(log.tabs, QList<bool>({true, true}));
}

// ---- samples ----------------------------------------------------------------------------------

TEST(SequenceSeriesRules, IntensityIsTheMeanOverTheHalfOpenRange)
{
    const QVector<double> x{500, 500.5, 501, 501.5, 502};
    const QVector<double> y{1, 2, 4, 8, 16};
    struct Case
    {
        QString key;
        bool sampled;
        double value;
    };
    // A single wavelength stands for one nanometre from itself upward, and the upper end is left
    // out. For "500.5" the pixel at 501.5 is excluded, so the mean is (2 + 4) / 2 = 3.
    const QList<Case> cases = {
        {"500", true, 1.5},        // [500, 501): 1, 2
        {"500.5", true, 3.0},      // [500.5, 501.5): 2, 4
        {"501,502", true, 6.0},    // [501, 502): 4, 8
        {"502", true, 16.0},       // [502, 503): 16
        {"600,700", false, 0.0},   // no pixel
        {"501,501", false, 0.0},   // empty range
        {"502,501", false, 0.0},   // reversed ends hold no pixel
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        double lo = 0, hi = 0, v = 0;
        SequenceSeries::boundsOf(c.key, &lo, &hi);
        EXPECT_EQ(SequenceSeries::meanIntensity(x, y, lo, hi, &v), c.sampled);
        // Without a pixel there is no mean to compare; only the returned false matters then.
        if (c.sampled) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
}

// The search begins at the first pixel above lo and starts from a largest value of -1, which also
// serves as the result when nothing exceeds it. A later equal value does not replace the first.
// The last pixel is not searched when hi reaches past the axis, and lo past the axis falls back to
// pixel 0.
TEST(SequenceSeriesRules, PeakPositionTakesTheFirstLargestAboveMinusOne)
{
    const QVector<double> x{500, 501, 502, 503, 504, 505};
    struct Case
    {
        QVector<double> y;
        double lo, hi;
        double position;
    };
    const QList<Case> cases = {
        {{0, 5, 9, 9, 1, 0}, 500, 505, 502},        // first of equal maxima
        {{0, 5, 9, 9, 1, 0}, 502, 505, 503},        // b = first x > lo
        {{-1, -2, -1, -5, -1, -3}, 499, 506, -1},   // every y <= -1
        {{0, 0, 0, 0, 3, 7}, 500, 600, 504},        // hi beyond the axis: up to the last index, not including it
        {{7, 0, 0, 0, 3, 1}, 600, 700, 500},        // lo beyond the axis: from pixel 0
        {{-0.5, -2, -3, -4, -5, -6}, 499, 501, 500}, // -0.5 counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(SequenceSeries::peakPosition(x, c.y, c.lo, c.hi), c.position);
    // An empty spectrum must give the same -1 and not read a pixel.
    EXPECT_EQ(SequenceSeries::peakPosition({}, {}, 0, 1), -1.0);
}

TEST(SequenceSeriesRules, ExportFileNamesAndText)
{
    FixedZone zone("UTC");
    // The key goes between the base name and ".csv", which is added if the base has no suffix.
    // Only the last suffix is dropped, so "base.v2.csv" keeps "v2", and a dot in a folder name
    // such as "/d.x" is not taken for one.
    EXPECT_EQ(SequenceSeries::exportFileName("/d/base.csv", "500,510"), "/d/base-500,510.csv");
    EXPECT_EQ(SequenceSeries::exportFileName("/d/base", "500"), "/d/base-500.csv");
    EXPECT_EQ(SequenceSeries::exportFileName("/d/base.v2.csv", "500"), "/d/base.v2-500.csv");
    EXPECT_EQ(SequenceSeries::exportFileName("/d.x/base", "500"), "/d.x/base-500.csv");
    // Times are cut to whole seconds, not rounded: 1700000000.9 still reads 22:13:20. Values keep
    // six significant digits, so 1234567 is written as 1.23457e+06, and a comma follows each cell,
    // also the last.
    EXPECT_EQ(SequenceSeries::exportText({1700000000.9, 1700000061.2}, {1.5, 1234567}),
              QByteArray("11-14 22:13:20,11-14 22:14:21,\n1.5,1.23457e+06,\n"));
    // Without samples the text still has its two lines, both empty.
    EXPECT_EQ(SequenceSeries::exportText({}, {}), QByteArray("\n\n"));
}

TEST_F(SequenceDialogTest, ASampleTakesOneValuePerEntryFromTheNewestRecordAndDrawsIt)
{
    // x 500..509.5 step 0.5, y 100..119
    addRange(intensity.get(), "600", "610"); // no pixel: no sample
    childNamed<QLineEdit>(*intensity, "startEdit")->setText("502");
    intensity->addSingleWave();              // [502, 503): y 104, 105
    addRange(intensity.get(), "500", "505"); // 100..109
    ASSERT_TRUE(start(intensity.get()));
    // An empty range puts the bar at its maximum, the position at which a sample is allowed to
    // replot, as the scrolling test shows.
    childNamed<QScrollBar>(*page, "scrollBar")->setRange(0, 0);
    nowMs = 1700000000250;
    intensity->sampleSpectrum();
    const double key = 1700000000.25;
    // Newest entry first: 500 to 505 averages y 100 to 109, and 502 averages 104 and 105, both
    // 104.5. The range from 600 covers no pixel and its series stays empty, but it keeps its place
    // so that the indexes still match the keys.
    EXPECT_EQ(intensity->series.values, QList<QVector<double>>({{104.5}, {104.5}, {}}));
    EXPECT_EQ(intensity->series.times, QList<QVector<double>>({{key}, {key}, {}}));
    EXPECT_EQ(intensity->series.valueMin, 104.5);
    EXPECT_EQ(intensity->series.valueMax, 104.5);
    QCPGraph *graph = intensity->graphs[1];
    ASSERT_EQ(graph->dataCount(), 1);
    EXPECT_EQ(graph->data()->at(0)->key, key);
    EXPECT_EQ(graph->name(), "502");
    EXPECT_EQ(graph->pen().color(), sandbox->store()->getRainbowColors()[1]);
    EXPECT_EQ(intensity->graphs[2]->dataCount(), 0);
    // The time axis ends at the newest sample and reaches 17 seconds back. The keys are seconds
    // with a fraction, here 0.25 from the clock's 250 ms.
    EXPECT_EQ(plotOf(*page)->xAxis->range().lower, key - 17);
    EXPECT_EQ(plotOf(*page)->xAxis->range().upper, key);
    // (max - min + 1) / 8 on both sides
    EXPECT_DOUBLE_EQ(plotOf(*page)->yAxis->range().lower, 104.5 - 0.125);
    EXPECT_DOUBLE_EQ(plotOf(*page)->yAxis->range().upper, 104.5 + 0.125);
    QVector<double> y;
    for (int i = 0; i < 20; ++i)
        y << 200.0 + i;
    // Only the intensities change, by 100, so the second mean is 204.5. The margin then becomes
    // (204.5 - 104.5 + 1) / 8 = 12.625.
    setRecord(store.arraysOf(0).processedWavelengths, y);
    intensity->sampleSpectrum();
    EXPECT_EQ(intensity->series.values[0], QVector<double>({104.5, 204.5}));
    EXPECT_EQ(graph->dataCount(), 2);
    EXPECT_DOUBLE_EQ(plotOf(*page)->yAxis->range().lower, 104.5 - 12.625);
    EXPECT_DOUBLE_EQ(plotOf(*page)->yAxis->range().upper, 204.5 + 12.625);
}

// Unlike the mean intensity, a peak position is recorded even for a range beyond the axis, since
// the search then falls back to pixels at the start of the spectrum.
TEST_F(SequenceDialogTest, APeakPositionSampleRecordsEveryEntry)
{
    QVector<double> x, y;
    for (int i = 0; i < 20; ++i) {
        x << 500.0 + i;
        y << (i == 7 ? 900.0 : 10.0);
    }
    setRecord(x, y);
    addRange(xOffset.get(), "600", "610"); // beyond the axis: pixels 0 .. 18
    addRange(xOffset.get(), "510", "515"); // peak outside: first of the equal values, 511
    addRange(xOffset.get(), "503", "510");
    ASSERT_TRUE(start(xOffset.get()));
    nowMs = 1700000000000;
    xOffset->sampleSpectrum();
    // The newest range 503 to 510 holds the peak at 507. Above 510 the values are equal and the
    // first pixel, 511, wins. The range from 600 searches pixels 0 to 18 and finds 507 again.
    EXPECT_EQ(xOffset->series.values, QList<QVector<double>>({{507}, {511}, {507}}));
    // This dialog shows 15 seconds, where the intensity dialog shows 17. Its margin also lacks the
    // added 1: (511 - 507) / 8 = 0.5.
    EXPECT_EQ(plotOf(*page)->xAxis->range().lower, 1700000000.0 - 15);
    // (max - min) / 8
    EXPECT_DOUBLE_EQ(plotOf(*page)->yAxis->range().lower, 507 - 0.5);
    EXPECT_DOUBLE_EQ(plotOf(*page)->yAxis->range().upper, 511 + 0.5);
}

// Samples go to the curves the dialog made itself, not to plot indexes, because other curves may
// stand before them. If its curve has been removed from the plot, the dialog makes a new one from
// the stored series.
TEST_F(SequenceDialogTest, SamplesLandOnTheDialogsOwnCurvesBesideTheTimeSeriesCurves)
{
    QCPGraph *channel = plotOf(*page)->addGraph();
    channel->addData(1.0, 1.0);
    addRange(intensity.get(), "500", "501");
    ASSERT_TRUE(start(intensity.get()));
    intensity->sampleSpectrum();
    EXPECT_EQ(channel->dataCount(), 1) << "the time-series curve is left alone";
    EXPECT_EQ(plotOf(*page)->graph(1)->dataCount(), 1);
    // Another page clears the plot: the next sample draws a new curve with the whole series.
    page->clearPlot();
    intensity->sampleSpectrum();
    // The channel curve went with the clearing as well, so the one curve left is the new one. It
    // has two points, which shows that the sample taken before the clearing was drawn again.
    ASSERT_EQ(plotOf(*page)->graphCount(), 1);
    EXPECT_EQ(plotOf(*page)->graph(0)->dataCount(), 2);
}

TEST_F(SequenceDialogTest, TheReplotWaitsWhileTheOperatorHasScrolledBack)
{
    addRange(intensity.get(), "500", "501");
    ASSERT_TRUE(start(intensity.get()));
    childNamed<QScrollBar>(*page, "scrollBar")->setRange(0, 100);
    // Signals are blocked so that moving the bar does not set off the page's own handling, which
    // could replot and spoil the count.
    childNamed<QScrollBar>(*page, "scrollBar")->blockSignals(true);
    childNamed<QScrollBar>(*page, "scrollBar")->setValue(50);
    childNamed<QScrollBar>(*page, "scrollBar")->blockSignals(false);
    // Lets replots already queued by the start happen before counting begins.
    QCoreApplication::processEvents();
    int replots = 0;
    QObject::connect(plotOf(*page), &QCustomPlot::afterReplot, [&] { ++replots; });
    intensity->sampleSpectrum();
    EXPECT_EQ(replots, 0);
    childNamed<QScrollBar>(*page, "scrollBar")->blockSignals(true);
    childNamed<QScrollBar>(*page, "scrollBar")->setValue(100);
    childNamed<QScrollBar>(*page, "scrollBar")->blockSignals(false);
    // The bar is back at its maximum, so sampling replots again, once for the sample.
    intensity->sampleSpectrum();
    EXPECT_EQ(replots, 1);
}

// ---- show -------------------------------------------------------------------------------------

TEST_F(SequenceDialogTest, ShowWithNothingPlottableSpansTheInitialExtremes)
{
    plotOf(*page)->addGraph();
    addRange(intensity.get(), "600", "610");
    intensity->showSequence();
    EXPECT_EQ(plotOf(*page)->graphCount(), 0);
    EXPECT_EQ(log.itemResets, 1);
    // With no sample the extremes are still 99999 and 0, so the margin is (0 - 99999) / 8 =
    // -12499.875. The ends come out as 112498.875 and -12499.875, and the range puts them in
    // ascending order.
    EXPECT_DOUBLE_EQ(plotOf(*page)->yAxis->range().lower, -12499.875);
    EXPECT_DOUBLE_EQ(plotOf(*page)->yAxis->range().upper, 112498.875);
}

// The show decides by the current spectrum whether a series is drawn, and a pixel exactly on the
// lower bound does not count. Of the two entries "505" is the newer, so it has index 0 and pairs
// with the first series set below.
TEST_F(SequenceDialogTest, ShowDrawsEachSeriesWithAPixelStrictlyInsideItsRange)
{
    // x 500..509.5: "509.5,520" has no pixel strictly inside, "505" has 505.5.
    addRange(intensity.get(), "509.5", "520");
    childNamed<QLineEdit>(*intensity, "startEdit")->setText("505");
    intensity->addSingleWave();
    // Set directly, without a run, with times out of order so that sorted and stored order can be
    // told apart. The second series must not be drawn, nor may its 1 and 3 widen the value axis.
    intensity->series.values = {{7, 9, 8}, {3, 1}};
    intensity->series.times = {{30, 20, 25}, {10, 11}};
    intensity->showSequence();
    ASSERT_EQ(plotOf(*page)->graphCount(), 1);
    QCPGraph *graph = plotOf(*page)->graph(0);
    EXPECT_EQ(graph->name(), "505");
    EXPECT_EQ(graph->pen().color(), sandbox->store()->getRainbowColors()[0]);
    EXPECT_EQ(graph->dataCount(), 3);
    EXPECT_EQ(graph->data()->at(0)->key, 20.0) << "the keys are sorted by the graph";
    // From the first to the last time of the series, whatever lies between.
    EXPECT_EQ(plotOf(*page)->xAxis->range().lower, 25.0);
    EXPECT_EQ(plotOf(*page)->xAxis->range().upper, 30.0);
    EXPECT_DOUBLE_EQ(plotOf(*page)->yAxis->range().lower, 7 - 0.25);
    EXPECT_DOUBLE_EQ(plotOf(*page)->yAxis->range().upper, 9 + 0.25);
}

// Both dialogs draw on the one axis of the page. The peak position show changes it for good, and
// the intensity show must neither set its own look nor undo the other's.
TEST_F(SequenceDialogTest, ThePeakPositionShowLeavesItsTickerRotationAndLabelOnTheSharedAxis)
{
    addRange(xOffset.get(), "500", "505");
    xOffset->series.values = {{502, 503}};
    xOffset->series.times = {{10, 12}};
    QCPAxis *axis = plotOf(*page)->xAxis;
    xOffset->showSequence();
    EXPECT_EQ(axis->ticker(), xOffset->dateTicker);
    EXPECT_EQ(axis->tickLabelRotation(), 60);
    EXPECT_EQ(axis->label(), "Counter");
    // The intensity dialog's show leaves the axis as it found it.
    intensity->showSequence();
    EXPECT_EQ(axis->ticker(), xOffset->dateTicker);
    EXPECT_EQ(axis->tickLabelRotation(), 60);
    EXPECT_EQ(axis->label(), "Counter");
}

// ---- export -----------------------------------------------------------------------------------

TEST_F(SequenceDialogTest, ExportWritesOneFilePerEntryReadBackWithPython)
{
    FixedZone zone("UTC");
    prompter.prompts.clear();
    // Nothing has been entered or recorded yet, so the export stops with a message and does not
    // open the file dialog.
    intensity->exportClick();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, "错误");
    EXPECT_EQ(prompter.prompts[0].text, "时序图中没有数据");

    addRange(intensity.get(), "500", "510");
    childNamed<QLineEdit>(*intensity, "startEdit")->setText("505");
    intensity->addSingleWave();
    ASSERT_TRUE(start(intensity.get()));
    // Written straight into the series the start laid out, in key order: "505" was added last and
    // takes the first series, "500,510" the second.
    intensity->series.values = {{104.5, 204.5}, {120.5, 1e-5}};
    intensity->series.times = {{1700000000.25, 1700000001.75}, {1700000000.25, 1700000001.75}};
    intensity->stopSequence();
    const QString lastExport = sandbox->store()->getLastExportPath();
    prompter.prompts.clear();
    prompter.pathAnswers << folder + "/base.csv";
    intensity->exportClick();
    EXPECT_TRUE(prompter.prompts.size() == 1 && prompter.prompts[0].kind == "save") << "silent when done";
    // The export replaces the run file with the chosen base name, although the data goes to files
    // with the key in their names.
    EXPECT_EQ(intensity->runFile, folder + "/base.csv");
    EXPECT_EQ(sandbox->store()->getLastExportPath(), lastExport);
    const QList<QStringList> single = TestSupport::pythonCsvRows(folder + "/base-505.csv");
    // The comma after the last cell reads back as an empty third column. The time ending in .75 is
    // cut down to 22:13:21.
    EXPECT_EQ(single, QList<QStringList>({{"11-14 22:13:20", "11-14 22:13:21", ""}, {"104.5", "204.5", ""}}));
    const QList<QStringList> range = TestSupport::pythonCsvRows(folder + "/base-500,510.csv");
    EXPECT_EQ(range, QList<QStringList>({{"11-14 22:13:20", "11-14 22:13:21", ""}, {"120.5", "1e-05", ""}}));
}

TEST_F(SequenceDialogTest, AnExportFileThatCannotBeWrittenIsNamed)
{
    addRange(intensity.get(), "500", "510");
    intensity->series.values = {{1.0}};
    intensity->series.times = {{1.0}};
    // Opening a directory for writing fails whatever the rights of the user are, which makes the
    // failure reproducible.
    QDir().mkpath(folder + "/base-500,510.csv"); // a folder where the file should go
    prompter.pathAnswers << folder + "/base.csv";
    intensity->exportClick();
    // The first prompt is the file dialog, the second the warning about the file that could not be
    // opened.
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].kind, "warning");
    EXPECT_EQ(prompter.prompts[1].title, "导出时序图");
    EXPECT_TRUE(prompter.prompts[1].text.contains(folder + "/base-500,510.csv"));
    // Cancelled: nothing written, the run file stays.
    prompter.prompts.clear();
    // A marker that no dialog would produce. With no path queued the file dialog is cancelled, and
    // the marker must survive because the run file changes only after a choice.
    intensity->runFile = "kept";
    intensity->exportClick();
    EXPECT_EQ(intensity->runFile, "kept");
}
