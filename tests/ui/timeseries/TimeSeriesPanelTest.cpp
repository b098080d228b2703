// The time-series settings page: its widgets, adding channels, the samples drawn on the plot from
// the live record, the temperature sensor of the simulated SDK, the list's menu, the clearing
// commands and the CSV export read back with Python.
#include "app/ConfigManager.h"
#include "TimeSeriesSettingPanelProbe.h"
#include "TestSpectrometers.h"
#include "records/DataSource.h"
#include "ScriptedPrompter.h"
#include "ui/timeseries/SequencePlot.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "records/SpectrumRecord.h"
#include "FixedZone.h"
#include "TestSupport.h"
#include "ui/timeseries/TimeSeriesCsv.h"
#include "ui/timeseries/TimeSeriesSettingPanel.h"
#include "app/WorkbenchState.h"
#include "PlotOf.h"

#include <gtest/gtest.h>

#include "ui/plots/QcpInclude.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>

namespace {

// Remembers where the save dialog was opened.
class ExportPrompter : public ScriptedPrompter
{
public:
    // Each call overwrites the recorded folder and filter, so only the latest dialog can be
    // inspected. The answer itself still comes from the base class, which means a test must queue
    // a path there before it presses export.
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        proposed = dir;
        // The parameter hides the member of the same name, so without this-> the assignment would
        // only write the parameter to itself.
        this->filter = filter;
        return ScriptedPrompter::getSaveFileName(parent, caption, dir, filter);
    }
    QString proposed;
    QString filter;
};

// The axis of every fixture record: 500, 501, ..., 509 nm; the processed axis 600.5 ... 609.5.
QVector<double> axis(double first)
{
    QVector<double> x;
    for (int i = 0; i < 10; ++i)
        x << first + i;
    return x;
}

// The tests press the panel's widgets through the probe, take samples at times they choose, and
// then read the result from the panel's sampler, from the plot inside the page, or from the
// prompts recorded by the scripted prompter. The live record in the store is the usual source of
// the sampled spectra.
class TimeSeriesPanelTest : public SimulatedSdkFixture
{
protected:
    // The order matters. The sandbox and the prompter are in place before the panel is built, and
    // the live record must be in the store before setLive() looks it up by its id. The record is
    // appended with empty arrays and gets its axes and spectra from setLive(0.0).
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("timeseries");
        Prompter::setInstance(&prompter);
        liveId = QUuid::createUuid();
        SpectrumArraySet live;
        SpectrumRecord record;
        record.insert(RecordKey::Id, liveId);
        store.append(live, record);
        setLive(0.0);

        page = std::make_unique<SequencePlot>();
        page->resize(1200, 800);
        // The host carries plain pointers to fixture members. They stay valid for the panel's
        // whole life because TearDown() destroys the panel while the window and the workbench
        // still exist.
        TimeSeriesPanelHost host;
        host.window = &window;
        host.state = &workbench;
        panel = std::make_unique<TimeSeriesSettingPanel>(testSpectrometers(), host, page.get());
        page->setTimeExtentSource(panel.get());
        // The lambda reads nowMs at each call, so a test moves time just by assigning the member.
        // No test has to wait for real seconds to pass.
        panel->setClock([this] { return nowMs; });
    }

    // The panel goes before the page it draws on, since it was given a raw pointer to it. The
    // prompter is unregistered once both are gone, and the sandbox is dropped last, after the base
    // class has shut down.
    void TearDown() override
    {
        panel.reset();
        page.reset();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }

    // The live record: raw = value + pixel, dark-subtracted = value - 10 * pixel,
    // processed = value * 2 + pixel on the processed axis.
    void setLive(double value)
    {
        // The arrays are fetched, changed locally and handed back with setArraysAt(), so the store
        // sees one complete update. The live record must still be in the store. With value 1000,
        // pixel 3 gets raw 1003, dark-subtracted 970 and processed 2003, the numbers several tests
        // below expect.
        const int i = store.indexOfId(liveId);
        SpectrumArraySet arrays = store.arraysOf(i);
        arrays.wavelengths = axis(500.0);
        arrays.processedWavelengths = axis(600.5);
        QVector<double> raw, dark, processed;
        for (int p = 0; p < 10; ++p) {
            raw << value + p;
            dark << value - 10.0 * p;
            processed << value * 2 + p;
        }
        arrays.rawSpectra = raw;
        arrays.darkSubtractedSpectra = dark;
        arrays.processedSpectra = processed;
        store.setArraysAt(i, arrays);
    }
    // A record with flat spectra of one value on the raw axis.
    void setLiveFlat(double value)
    {
        // The wavelength axes are left as the earlier setLive() wrote them, so this relies on the
        // call in SetUp(). A flat spectrum makes the sampled value independent of the pixel, which
        // suits the tests of the intensity range.
        const int i = store.indexOfId(liveId);
        SpectrumArraySet arrays = store.arraysOf(i);
        arrays.rawSpectra = QVector<double>(10, value);
        arrays.darkSubtractedSpectra = QVector<double>(10, value);
        arrays.processedSpectra = QVector<double>(10, value);
        store.setArraysAt(i, arrays);
    }

    // Sets the boxes and presses "添加".
    void add(double start, double end, QRadioButton *type, bool range = false)
    {
        type->setChecked(true);
        (range ? TimeSeriesSettingPanelProbe::rangeRadio(*panel) : TimeSeriesSettingPanelProbe::singleRadio(*panel))->click();
        TimeSeriesSettingPanelProbe::startSpin(*panel)->setValue(start);
        // setValue() also works on a disabled box, so the end value is stored even when the
        // single-wavelength radio has disabled it. AddingChannels uses this to show that a
        // leftover end value is ignored.
        TimeSeriesSettingPanelProbe::endSpin(*panel)->setValue(end);
        TimeSeriesSettingPanelProbe::addButton(*panel)->click();
    }
    // A channel must have been added first, because the panel refuses to switch on without one.
    // The ASSERT only leaves this helper; the calling test would go on after a failure here.
    void startRecording()
    {
        TimeSeriesSettingPanelProbe::recordSwitch(*panel)->click();
        ASSERT_TRUE(TimeSeriesSettingPanelProbe::recordSwitch(*panel)->isChecked());
    }
    // The clock is set before the sample because appendSample() takes its time from it. nowMs
    // keeps the new value, so offsets add up: sample(nowMs + 1000) followed by sample(nowMs +
    // 2000) ends 3000 ms after the start, not 2000.
    void sample(qint64 ms)
    {
        nowMs = ms;
        panel->appendSample();
    }
    QCPRange yRange() const { return plotOf(*page)->yAxis->range(); }

    std::unique_ptr<SettingsSandbox> sandbox;
    ExportPrompter prompter;
    DataSource store;
    QUuid liveId;
    // Requests to show or hide the plot page, in the order they arrived, so a test can check both
    // their number and their sequence.
    QList<bool> tabRequests;
    // The window: its records, live record and plot page requests.
    struct Window : TimeSeriesWindowHost
    {
        // Only the reference is stored, which is why it can be built from *this while the fixture
        // is still under construction. The getters read the fixture at call time and so see the
        // liveId that SetUp() assigns later.
        explicit Window(TimeSeriesPanelTest &t) : t(t) {}
        DataSource *recordStore() override { return &t.store; }
        QUuid liveRecordId() const override { return t.liveId; }
        void setTimeSeriesTabVisible(bool show) override { t.tabRequests << show; }
        TimeSeriesPanelTest &t;
    } window{*this};
    // The workbench whose selected spectrometer the sensor check reads, with the temperature
    // switch and the device temperature.
    WorkbenchState workbench;
    qint64 nowMs = 1741943525000; // 2025-03-14 09:12:05 UTC
    // Declared before the panel, so that implicit destruction, which runs in reverse order, would
    // also remove the panel first.
    std::unique_ptr<SequencePlot> page;
    std::unique_ptr<TimeSeriesSettingPanel> panel;
};

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Everything up to the first click describes a freshly built panel, so new checks of start values
// belong before any step that changes them. The strings are compared exactly, including the
// punctuation of the tooltips.
TEST_F(TimeSeriesPanelTest, WidgetsTextsAndStartStates)
{
    EXPECT_EQ(panel->windowTitle(), u("时序设置"));
    EXPECT_FALSE(TimeSeriesSettingPanelProbe::recordSwitch(*panel)->isChecked());
    EXPECT_EQ(TimeSeriesSettingPanelProbe::rawRadio(*panel)->text(), u("原始数据"));
    EXPECT_EQ(TimeSeriesSettingPanelProbe::darkSubtractedRadio(*panel)->text(), u("减暗数据"));
    EXPECT_EQ(TimeSeriesSettingPanelProbe::processedRadio(*panel)->text(), u("处理后数据"));
    EXPECT_TRUE(TimeSeriesSettingPanelProbe::processedRadio(*panel)->isChecked());
    EXPECT_TRUE(TimeSeriesSettingPanelProbe::dataTypeGroup(*panel)->exclusive());
    EXPECT_EQ(TimeSeriesSettingPanelProbe::dataTypeGroup(*panel)->buttons().size(), 3);
    EXPECT_EQ(TimeSeriesSettingPanelProbe::singleRadio(*panel)->text(), u("单波长"));
    EXPECT_EQ(TimeSeriesSettingPanelProbe::rangeRadio(*panel)->text(), u("波长范围"));
    EXPECT_TRUE(TimeSeriesSettingPanelProbe::singleRadio(*panel)->isChecked());
    // The shape radios do not take the data type's check away.
    TimeSeriesSettingPanelProbe::rangeRadio(*panel)->click();
    EXPECT_TRUE(TimeSeriesSettingPanelProbe::processedRadio(*panel)->isChecked());
    EXPECT_FALSE(TimeSeriesSettingPanelProbe::singleRadio(*panel)->isChecked());
    EXPECT_TRUE(TimeSeriesSettingPanelProbe::endSpin(*panel)->isEnabled());
    // The end box follows the shape radio: enabled for a range, disabled for a single wavelength.
    // Going back to single also restores the start state for the checks that follow.
    TimeSeriesSettingPanelProbe::singleRadio(*panel)->click();
    EXPECT_FALSE(TimeSeriesSettingPanelProbe::endSpin(*panel)->isEnabled());
    for (QDoubleSpinBox *box : {TimeSeriesSettingPanelProbe::startSpin(*panel), TimeSeriesSettingPanelProbe::endSpin(*panel)}) {
        EXPECT_EQ(box->minimum(), 0.0);
        EXPECT_EQ(box->maximum(), 5000.0);
        EXPECT_EQ(box->suffix(), QString(" nm"));
        EXPECT_EQ(box->value(), 0.0);
    }
    EXPECT_EQ(TimeSeriesSettingPanelProbe::addButton(*panel)->text(), u("添加"));
    EXPECT_EQ(TimeSeriesSettingPanelProbe::wavelengthList(*panel)->count(), 0);
    EXPECT_EQ(TimeSeriesSettingPanelProbe::wavelengthList(*panel)->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_TRUE(TimeSeriesSettingPanelProbe::wavelengthList(*panel)->alternatingRowColors());
    EXPECT_EQ(TimeSeriesSettingPanelProbe::wavelengthList(*panel)->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(TimeSeriesSettingPanelProbe::wavelengthList(*panel)->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    EXPECT_FALSE(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->isChecked());
    EXPECT_FALSE(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->isEnabled());
    EXPECT_TRUE(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->hasMouseTracking());
    EXPECT_EQ(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->toolTip(), u("请先点击'检查'按钮,确认传感器状态。"));
    EXPECT_EQ(TimeSeriesSettingPanelProbe::temperatureLabel(*panel)->text(), QString("-"));
    EXPECT_EQ(TimeSeriesSettingPanelProbe::checkButton(*panel)->text(), u("检查"));
    EXPECT_EQ(TimeSeriesSettingPanelProbe::clearBufferButton(*panel)->text(), u("清空缓存"));
    EXPECT_EQ(TimeSeriesSettingPanelProbe::exportButton(*panel)->text(), u("导出数据"));
    QStringList boxes;
    // The comparison below is sensitive to order as well as to titles, so moving a group box
    // within the panel's object tree can fail it just as a renamed title does.
    for (QGroupBox *box : panel->findChildren<QGroupBox *>())
        boxes << box->title();
    EXPECT_EQ(boxes, (QStringList{u("Y轴幅值时序"), u("波长列表"), u("环境温度监测")}));
    // The minimum starts high and the maximum at 0 so that a first ordinary sample replaces both.
    // These start values differ from those after a deletion, where the minimum becomes the largest
    // double.
    EXPECT_EQ(panel->sampler.valueMax, 0.0);
    EXPECT_EQ(panel->sampler.valueMin, 99999.0);

    QStringList slotNames;
    const QMetaObject *meta = panel->metaObject();
    // Starting at methodOffset() leaves out the methods inherited from the base classes. A slot
    // with a default argument is registered twice, once with and once without it, hence the pairs
    // in the list. The order is that of declaration, so adding, renaming or reordering a slot
    // changes this result.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Slot)
            slotNames << QString::fromLatin1(meta->method(i).methodSignature());
    EXPECT_EQ(slotNames, (QStringList{"onYAxisSwitchClicked(bool)", "onYAxisSwitchClicked()",
                                  "onTemperatureSwitchClicked(bool)", "onTemperatureSwitchClicked()",
                                  "onYAxistDataTypeChanged(bool)", "onYAxistDataTypeChanged()",
                                  "onYAxisAddClicked(bool)", "onYAxisAddClicked()",
                                  "onYAxisListContextMenuRequested(QPoint)", "onCheckTemperatureBtnClicked(bool)",
                                  "onCheckTemperatureBtnClicked()", "onClearDataBufBtnClicked(bool)",
                                  "onClearDataBufBtnClicked()", "onExportDataBtnClicked(bool)",
                                  "onExportDataBtnClicked()"}));
}

// The cases run in sequence on one panel and build on each other: the duplicate is refused only
// because the case before it added 532.15 nm processed. Reordering or removing a case can change
// the outcome of later ones.
TEST_F(TimeSeriesPanelTest, AddingChannels)
{
    struct Case
    {
        const char *what;
        double start, end;
        // A pointer to the probe function that returns the radio, not the radio itself. The loop
        // calls it with the current panel to get the widget.
        QRadioButton *&(*type)(TimeSeriesSettingPanel &);
        bool range;
        QString warning; // empty: accepted
        QString label;
        // Expected type code of the accepted channel: 1 for raw, 2 for dark-subtracted, 3 for
        // processed. Refused cases carry 0, which is not compared.
        quint16 dataType;
    };
    const Case cases[] = {
        {"start 0 refused", 0.0, 10.0, &TimeSeriesSettingPanelProbe::rawRadio<TimeSeriesSettingPanel>, false, u("起始波长不能为0！"), {}, 0},
        {"single", 532.15, 0.0, &TimeSeriesSettingPanelProbe::processedRadio<TimeSeriesSettingPanel>, false, {}, u("532.15nm 处理后数据"), 3},
        {"same again refused", 532.15, 0.0, &TimeSeriesSettingPanelProbe::processedRadio<TimeSeriesSettingPanel>, false, u("该波长已存在！"), {}, 0},
        {"same wavelength, other type", 532.15, 0.0, &TimeSeriesSettingPanelProbe::rawRadio<TimeSeriesSettingPanel>, false, {},
         u("532.15nm 原始数据"), 1},
        {"the end box is ignored for a single wavelength", 600.0, 10.0, &TimeSeriesSettingPanelProbe::darkSubtractedRadio<TimeSeriesSettingPanel>,
         false, {}, u("600nm 减暗数据"), 2},
        {"range end below start refused", 510.0, 500.0, &TimeSeriesSettingPanelProbe::rawRadio<TimeSeriesSettingPanel>, true,
         u("结束波长不能小于开始波长！"), {}, 0},
        {"range", 500.0, 510.0, &TimeSeriesSettingPanelProbe::rawRadio<TimeSeriesSettingPanel>, true, {}, u("500 - 510nm 原始数据"), 1},
        {"range with end equal to start accepted", 505.0, 505.0, &TimeSeriesSettingPanelProbe::processedRadio<TimeSeriesSettingPanel>, true, {},
         u("505 - 505nm 处理后数据"), 3},
    };
    // Counts accepted cases only. Of the eight cases three are refused, so it ends at 5, and the
    // expected list row of a new channel is this count minus one.
    int expectedChannels = 0;
    for (const Case &c : cases) {
        // Cleared for each case so that the size check below counts the prompts of this case
        // alone.
        prompter.prompts.clear();
        add(c.start, c.end, c.type(*panel), c.range);
        if (!c.warning.isEmpty()) {
            ASSERT_EQ(prompter.prompts.size(), 1) << c.what;
            EXPECT_EQ(prompter.prompts[0].kind, QString("warning")) << c.what;
            EXPECT_EQ(prompter.prompts[0].title, u("警告")) << c.what;
            EXPECT_EQ(prompter.prompts[0].text, c.warning) << c.what;
            // A refusal must leave the channel list as it was, not merely show the warning.
            EXPECT_EQ(panel->sampler.channels.size(), expectedChannels) << c.what;
            continue;
        }
        EXPECT_TRUE(prompter.prompts.isEmpty()) << c.what;
        ++expectedChannels;
        ASSERT_EQ(panel->sampler.channels.size(), expectedChannels) << c.what;
        const TimeSeriesChannel &added = panel->sampler.channels.last();
        EXPECT_EQ(added.label, c.label) << c.what;
        EXPECT_EQ(TimeSeriesSettingPanelProbe::wavelengthList(*panel)->item(expectedChannels - 1)->text(), c.label) << c.what;
        EXPECT_EQ(added.start, c.start) << c.what;
        // A single wavelength is stored with end 0 whatever the box holds: the 600 nm case leaves
        // 10 in the box and still expects 0. For a range the box value is kept, even when it
        // equals the start.
        EXPECT_EQ(added.end, c.range ? c.end : 0.0) << c.what;
        EXPECT_EQ(added.dataType, c.dataType) << c.what;
        EXPECT_TRUE(added.values.isEmpty()) << c.what;
    }
    // The curve list grows with the channel list before anything has been drawn, so the same index
    // can be used in both. The entries stay null until a sample gives the channel a value.
    EXPECT_EQ(panel->channelGraphs.size(), expectedChannels);
}

TEST_F(TimeSeriesPanelTest, TheRecordingSwitchNeedsAChannelAndShowsThePlotPage)
{
    // The click would check the switch, but with no channel the panel sets it back and warns. The
    // plot page must not be requested on this path.
    TimeSeriesSettingPanelProbe::recordSwitch(*panel)->click();
    EXPECT_FALSE(TimeSeriesSettingPanelProbe::recordSwitch(*panel)->isChecked());
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, u("请先添加波长！"));
    EXPECT_TRUE(tabRequests.isEmpty());

    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    TimeSeriesSettingPanelProbe::recordSwitch(*panel)->click();
    EXPECT_TRUE(TimeSeriesSettingPanelProbe::recordSwitch(*panel)->isChecked());
    TimeSeriesSettingPanelProbe::recordSwitch(*panel)->click();
    // One request for switching on and one for switching off. The refused click at the start of
    // the test adds none, which the exact list also confirms.
    EXPECT_EQ(tabRequests, (QList<bool>{true, false}));
}

// The visible range is the span of the extremes plus a margin on both sides of (max - min + 1) /
// 8. The added 1 keeps the range from collapsing when all values are equal. An eighth is exact in
// binary, so the limits here can be compared without a tolerance.
TEST_F(TimeSeriesPanelTest, FirstSamplesSetTheIntensityRangeFromTheInitialExtremes)
{
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    startRecording();
    setLiveFlat(1000);
    sample(nowMs);
    // The first value replaces both start extremes, so min = max = 1000 and the margin is (0 + 1)
    // * 0.125 = 0.125.
    EXPECT_EQ(yRange(), QCPRange(999.875, 1000.125));

    panel->clearChannels();
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    // clearChannels() leaves the minimum at the largest double, so the start-up values have to be
    // put back by hand to exercise them a second time. The recording switch is still on, so the
    // next sample needs no new start.
    panel->sampler.valueMax = 0.0; // as at start-up
    panel->sampler.valueMin = 99999.0;
    setLiveFlat(120000);
    sample(nowMs + 1000);
    // 120000 is not below 99999, so the start value stays as the minimum while the maximum becomes
    // 120000. The margin is (120000 - 99999 + 1) * 0.125 = 2500.25, which gives 97498.75 to
    // 122500.25.
    EXPECT_EQ(panel->sampler.valueMin, 99999.0);
    EXPECT_EQ(yRange(), QCPRange(97498.75, 122500.25));
}

// The maximum starts at 0 and no negative value exceeds it, so it remains 0. With a minimum of
// -300 the margin is 301 * 0.125 = 37.625 and the axis runs from -337.625 to 37.625. The second
// sample, -100, lies between the extremes and changes neither.
TEST_F(TimeSeriesPanelTest, NegativeValuesKeepTheUpperLimitAtTheMargin)
{
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    startRecording();
    setLiveFlat(-300);
    sample(nowMs);
    setLiveFlat(-100);
    sample(nowMs + 1000);
    const double margin = (0 - -300 + 1) * 0.125;
    EXPECT_EQ(yRange(), QCPRange(-300 - margin, margin));
}

// The steps share one panel and each starts from the state the previous one left. The different
// axis ranges after a sample of 100 tell whether the extremes were kept or restarted.
TEST_F(TimeSeriesPanelTest, DeleteAndClearRestartTheExtremesClearBufferKeepsThem)
{
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    add(504, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    startRecording();
    setLiveFlat(5000);
    sample(nowMs);

    // "清空缓存": curves and samples go, the extremes stay, so the range still spans 5000.
    TimeSeriesSettingPanelProbe::clearBufferButton(*panel)->click();
    EXPECT_EQ(plotOf(*page)->graphCount(), 0);
    EXPECT_TRUE(panel->sampler.channels[0].values.isEmpty());
    setLiveFlat(100);
    sample(nowMs + 1000);
    // The old maximum of 5000 survives and 100 becomes the minimum, so the margin is (4900 + 1) *
    // 0.125 = 612.625 and the axis spans -512.625 to 5612.625.
    EXPECT_EQ(yRange(), QCPRange(100 - 4901 * 0.125, 5000 + 4901 * 0.125));

    // "删除" through the menu on the current row.
    TimeSeriesSettingPanelProbe::wavelengthList(*panel)->setCurrentRow(0);
    // The answer is queued before the handler runs, because the handler asks the prompter for the
    // chosen entry and acts on it within the same call.
    prompter.menuAnswers << u("删除");
    panel->onYAxisListContextMenuRequested(QPoint(1, 1));
    ASSERT_EQ(prompter.prompts.last().kind, QString("menu"));
    EXPECT_EQ(prompter.prompts.last().text, u("删除|清空"));
    ASSERT_EQ(panel->sampler.channels.size(), 1);
    EXPECT_EQ(panel->sampler.channels[0].label, u("504nm 原始数据"));
    EXPECT_EQ(TimeSeriesSettingPanelProbe::wavelengthList(*panel)->count(), 1);
    // The remaining curve is that of the 504 nm channel. It was drawn again by the sample taken
    // after the buffer was cleared, while the deleted channel's curve has left the plot.
    EXPECT_EQ(plotOf(*page)->graphCount(), 1);
    // Restarting at the largest double lets any smaller value become the new minimum. The
    // following sample of 100 therefore sets both extremes to 100, and the margin is back to
    // 0.125.
    EXPECT_EQ(panel->sampler.valueMin, std::numeric_limits<double>::max());
    EXPECT_EQ(panel->sampler.valueMax, 0.0);
    setLiveFlat(100);
    sample(nowMs + 2000);
    EXPECT_EQ(yRange(), QCPRange(100 - 0.125, 100 + 0.125));

    // "删除" with no current row does nothing.
    TimeSeriesSettingPanelProbe::wavelengthList(*panel)->setCurrentRow(-1);
    panel->removeCurrentChannel();
    EXPECT_EQ(panel->sampler.channels.size(), 1);

    // "清空" empties everything.
    prompter.menuAnswers << u("清空");
    panel->onYAxisListContextMenuRequested(QPoint(1, 1));
    EXPECT_TRUE(panel->sampler.channels.isEmpty());
    EXPECT_EQ(TimeSeriesSettingPanelProbe::wavelengthList(*panel)->count(), 0);
    EXPECT_EQ(plotOf(*page)->graphCount(), 0);
    EXPECT_EQ(panel->sampler.valueMin, std::numeric_limits<double>::max());

    // A dismissed menu changes nothing.
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    // Both queued answers have been used up, so the prompter has none left to give and the menu
    // counts as dismissed.
    panel->onYAxisListContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(panel->sampler.channels.size(), 1);
    // The menu is built without being shown, and the test takes ownership of it. The order of the
    // two entries matters to the user and is checked by index.
    std::unique_ptr<QMenu> menu(panel->buildListContextMenu());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), u("删除"));
    EXPECT_EQ(menu->actions()[1]->text(), u("清空"));
}

// A single wavelength takes the first pixel at or above it. A range takes the mean of the pixels
// from its start up to, but not including, its end: 501 to 504 uses 1001, 1002 and 1003 and gives
// 1002, whereas including 504 would give 1002.5. A channel that matches no pixel gets no value and
// does not stop the channels after it.
TEST_F(TimeSeriesPanelTest, EachChannelTakesItsPixelsAndASkippedChannelLeavesTheOthers)
{
    setLive(1000);
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));                   // exactly a pixel: 1003
    add(503.01, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));                // slightly above: the next pixel, 1004
    add(503, 0, TimeSeriesSettingPanelProbe::darkSubtractedRadio(*panel));        // 1000 - 30
    add(603, 0, TimeSeriesSettingPanelProbe::processedRadio(*panel));             // 603.5 is pixel 3: 2003
    add(501, 504, TimeSeriesSettingPanelProbe::rawRadio(*panel), true);           // pixels 1, 2, 3: 1002
    add(700, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));                   // beyond the last pixel
    add(503.2, 503.8, TimeSeriesSettingPanelProbe::rawRadio(*panel), true);       // between two pixels
    add(505, 505, TimeSeriesSettingPanelProbe::processedRadio(*panel), true);     // end equal to start
    startRecording();
    // Normally a successful sensor check enables this switch. The test does it directly, because
    // click() on a disabled button does nothing.
    TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->setEnabled(true);
    TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->click();
    workbench.setDeviceTemperature(25.5f);
    sample(nowMs);

    const QVector<QVector<double>> expected {{1003}, {1004}, {970}, {2003}, {1002}, {}, {}, {}};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(panel->sampler.channels[i].values, expected[i]) << i;
        // A curve is created only for a channel that received a value. The null entries stay in
        // the list, so indices continue to match those of the channels.
        EXPECT_EQ(bool(panel->channelGraphs[i]), !expected[i].isEmpty()) << i;
    }
    ASSERT_TRUE(panel->temperatureGraph);
    EXPECT_EQ(panel->temperatureGraph->data()->size(), 1);
    // Readings are stored under the sample's time in milliseconds. 25.5 is exact as a float, so it
    // can be compared directly.
    EXPECT_EQ(panel->sampler.temperatures.value(nowMs), 25.5f);
    EXPECT_EQ(TimeSeriesSettingPanelProbe::temperatureLabel(*panel)->text(), u("25.5℃"));
    // Five channels with a value plus the temperature curve.
    EXPECT_EQ(plotOf(*page)->graphCount(), 6);
}

TEST_F(TimeSeriesPanelTest, CurvesTheWindowAndTheReplot)
{
    setLive(1000);
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    add(504, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    startRecording();
    QSignalSpy replots(plotOf(*page), &QCustomPlot::afterReplot);
    const qint64 t0 = nowMs;
    sample(t0);
    const QList<QColor> palette = ConfigManager::getInstance()->getRainbowColors();
    ASSERT_GE(palette.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCPGraph *g = panel->channelGraphs[i];
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->pen().color(), palette[i]);
        EXPECT_EQ(g->name(), panel->sampler.channels[i].label);
        EXPECT_EQ(g->scatterStyle().shape(), QCPScatterStyle::ssCross);
        EXPECT_EQ(g->scatterStyle().size(), 6.0);
        EXPECT_EQ(g->valueAxis(), plotOf(*page)->yAxis);
        EXPECT_EQ(g->data()->size(), 1);
        // The plot's time axis is in seconds, while the clock and the sampler work in
        // milliseconds.
        EXPECT_EQ(g->data()->begin()->key, t0 / 1000.0);
    }
    const double key = t0 / 1000.0;
    // The window reaches from 15 s before the newest sample to 2 s after it.
    EXPECT_EQ(plotOf(*page)->xAxis->range(), QCPRange(key - 15, key + 2));
    // Both channels share one replot. Drawing once per channel would multiply the cost of each
    // sample.
    EXPECT_EQ(replots.size(), 1);

    // Curves deleted on the plot side come back with their colours.
    page->clearPlot();
    // The list holds guarded pointers that become null when the plot deletes its curves. The next
    // sample relies on this to notice the loss and create them again.
    EXPECT_TRUE(panel->channelGraphs[0].isNull());
    sample(t0 + 1000);
    ASSERT_TRUE(panel->channelGraphs[1]);
    EXPECT_EQ(panel->channelGraphs[1]->pen().color(), palette[1]);
    // The recreated curve starts with the new sample only; the earlier point is not drawn again.
    // Its colour comes from the channel's position, so it does not change.
    EXPECT_EQ(panel->channelGraphs[1]->data()->size(), 1);

    // 20 s of samples: the bar follows; moved back, no more replots until it is at the end again.
    for (int s = 2; s <= 20; ++s)
        sample(t0 + s * 1000);
    ASSERT_GT(childNamed<QScrollBar>(*page, "scrollBar")->maximum(), 0);
    EXPECT_EQ(childNamed<QScrollBar>(*page, "scrollBar")->value(), childNamed<QScrollBar>(*page, "scrollBar")->maximum());
    // Moving the bar away from its end stands for a user looking at older samples. New samples
    // must then not redraw the plot under them.
    childNamed<QScrollBar>(*page, "scrollBar")->setValue(childNamed<QScrollBar>(*page, "scrollBar")->maximum() - 3);
    // The move itself may have caused a replot, so the spy is emptied afterwards and counts only
    // what the next sample does. The same is done after the bar returns to its end.
    replots.clear();
    sample(t0 + 21000);
    EXPECT_TRUE(replots.isEmpty());
    // The axis range moves on to 6 s and 23 s after the first sample even though nothing is
    // redrawn, so only the repaint is held back.
    EXPECT_EQ(plotOf(*page)->xAxis->range(), QCPRange(key + 21 - 15, key + 21 + 2));
    childNamed<QScrollBar>(*page, "scrollBar")->setValue(childNamed<QScrollBar>(*page, "scrollBar")->maximum());
    replots.clear();
    sample(t0 + 22000);
    EXPECT_EQ(replots.size(), 1);
}

// Colours are taken by channel index modulo the palette size. With three colours, index 2 gets the
// third and index 3 wraps around to the first.
TEST_F(TimeSeriesPanelTest, AShortUserPaletteRepeats)
{
    ConfigManager::getInstance()->setRainbowColors({QColor(10, 20, 30), QColor(40, 50, 60), QColor(70, 80, 90)});
    setLive(1000);
    for (double w : {501.0, 502.0, 503.0, 504.0})
        add(w, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    startRecording();
    sample(nowMs);
    ASSERT_TRUE(panel->channelGraphs[3]);
    EXPECT_EQ(panel->channelGraphs[3]->pen().color(), QColor(10, 20, 30));
    EXPECT_EQ(panel->channelGraphs[2]->pen().color(), QColor(70, 80, 90));
}

// Each call of sample() lacks one more or one other requirement: first a channel, then the switch,
// then the records. The temperature switch is on in the last case so that a reading stored without
// spectra would be noticed.
TEST_F(TimeSeriesPanelTest, NothingIsSampledWithoutRecordingChannelsOrRecords)
{
    setLive(1000);
    sample(nowMs); // no channel, switch off
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    sample(nowMs); // switch off
    EXPECT_TRUE(panel->sampler.channels[0].values.isEmpty());
    startRecording();
    TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->setEnabled(true);
    TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->click();
    store.clear();
    sample(nowMs); // empty store: no temperature point either
    EXPECT_TRUE(panel->sampler.channels[0].values.isEmpty());
    EXPECT_TRUE(panel->sampler.temperatures.isEmpty());
    EXPECT_EQ(plotOf(*page)->graphCount(), 0);
    // A page without a plot page to draw on takes no sample.
    TimeSeriesPanelHost bare;
    bare.window = &window;
    bare.state = &workbench;
    TimeSeriesSettingPanel pageless(testSpectrometers(), bare, nullptr);
    pageless.appendSample();
    EXPECT_TRUE(pageless.sampler.channels.isEmpty());
}

// The imported records follow the live one and use the same axes, so picking the last record would
// yield 7000 or 9000 without any other sign. The expected values can only come from the live
// record: 1003 and 1103 raw, 2 * 1000 + 3 and 2 * 1100 + 3 processed.
TEST_F(TimeSeriesPanelTest, TheLiveRecordIsSampledNotTheNewestImportedOne)
{
    setLive(1000);
    // Two imported records after the live one, with other values on the same axis.
    for (double v : {7000.0, 9000.0}) {
        SpectrumArraySet imported;
        imported.wavelengths = axis(500.0);
        imported.rawSpectra = QVector<double>(10, v);
        imported.processedWavelengths = axis(600.5);
        imported.processedSpectra = QVector<double>(10, v);
        SpectrumRecord record;
        record.insert(RecordKey::Id, QUuid::createUuid());
        store.append(imported, record);
    }
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    add(603, 0, TimeSeriesSettingPanelProbe::processedRadio(*panel));
    startRecording();
    sample(nowMs);
    setLive(1100);
    sample(nowMs + 1000);
    EXPECT_EQ(panel->sampler.channels[0].values, (QVector<double>{1003, 1103}));
    EXPECT_EQ(panel->sampler.channels[1].values, (QVector<double>{2003, 2203}));

    // Without its live record the store gives no sample.
    store.removeAt(0);
    sample(nowMs + 2000);
    EXPECT_EQ(panel->sampler.channels[0].values.size(), 2);
}

TEST_F(TimeSeriesPanelTest, SpectraHandedOverDirectlyFeedTheChannelsTheyCover)
{
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    add(603, 0, TimeSeriesSettingPanelProbe::processedRadio(*panel));
    startRecording();
    // Only the raw axis and spectrum are filled, so the processed channel has nothing to read and
    // is skipped. The live record still holds the values of setLive(0.0), where pixel 3 is 3; the
    // expected 42 shows that the spectrum handed over is used instead.
    TimeSeriesSpectrum spectrum;
    spectrum.wavelengths = axis(500.0);
    spectrum.rawSpectrum = QVector<double>(10, 42.0);
    panel->setClock([] { return qint64(1741943525000); });
    panel->appendSample(spectrum);
    EXPECT_EQ(panel->sampler.channels[0].values, QVector<double>{42.0});
    EXPECT_TRUE(panel->sampler.channels[1].values.isEmpty());
}

// ---- the temperature sensor -----------------------------------------------------------------

TEST_F(TimeSeriesPanelTest, ASensorReadingInRangeEnablesTheSwitch)
{
    // The panel reads the sensor of the spectrometer selected in the workbench, so one has to be
    // opened and selected before the check button is pressed.
    workbench.setSelectedSpectrometer(openUsb(0, ZelSimDeviceScript()));
    sdk->setTemperature(0, 31.25f);
    TimeSeriesSettingPanelProbe::checkButton(*panel)->click();
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_TRUE(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->isEnabled());
    EXPECT_EQ(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->toolTip(), QString());
    // The label shows as many decimals as the value needs: 31.25 here and 25.5 elsewhere, not a
    // fixed number of digits. The CSV export, in contrast, writes two decimals.
    EXPECT_EQ(TimeSeriesSettingPanelProbe::temperatureLabel(*panel)->text(), u("31.25℃"));
    EXPECT_EQ(sdk->callCount("getCurrentTemperatureforfloat", 0), 1);

    // The switch drives both the flag in the workbench and the second y axis, and the two must
    // change together in both directions.
    TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->click();
    EXPECT_TRUE(workbench.timeSeriesTemperatureEnabled());
    EXPECT_TRUE(plotOf(*page)->yAxis2->visible());
    TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->click();
    EXPECT_FALSE(workbench.timeSeriesTemperatureEnabled());
    EXPECT_FALSE(plotOf(*page)->yAxis2->visible());
}

// The accepted readings lie strictly between -200 and 1000, so both limits are refused themselves.
// NaN compares false with everything; a check written as "below or above the limits" would let it
// through, so the condition has to test for being inside.
TEST_F(TimeSeriesPanelTest, ImplausibleReadingsAndFailuresDisableTheSwitch)
{
    workbench.setSelectedSpectrometer(openUsb(0, ZelSimDeviceScript()));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float t : {-200.0f, 1000.0f, -250.0f, 1500.0f, nan, std::numeric_limits<float>::infinity()}) {
        // Enabled again on each pass. Otherwise the first bad reading would leave the switch
        // disabled and the later passes would prove nothing.
        TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->setEnabled(true);
        prompter.prompts.clear();
        sdk->setTemperature(0, t);
        TimeSeriesSettingPanelProbe::checkButton(*panel)->click();
        ASSERT_EQ(prompter.prompts.size(), 1) << t;
        EXPECT_EQ(prompter.prompts[0].title, u("警告"));
        EXPECT_EQ(prompter.prompts[0].text, u("当前测量温度异常！")) << t;
        EXPECT_FALSE(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->isEnabled()) << t;
        EXPECT_EQ(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->toolTip(), u("传感器状态异常,无法开启。"));
    }
    // Just inside the bounds.
    for (float t : {-199.5f, 999.5f}) {
        sdk->setTemperature(0, t);
        TimeSeriesSettingPanelProbe::checkButton(*panel)->click();
        EXPECT_TRUE(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->isEnabled()) << t;
    }

    // A later failure disables the switch without unchecking it.
    TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->click();
    ASSERT_TRUE(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->isChecked());
    prompter.prompts.clear();
    // The fault is set for the next call only and makes the SDK report an error instead of a
    // value. The panel answers with its own message, different from the one for an implausible
    // reading.
    sdk->failNext(0, "getCurrentTemperatureforfloat", 11);
    TimeSeriesSettingPanelProbe::checkButton(*panel)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, u("获取温度失败！"));
    EXPECT_FALSE(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->isEnabled());
    EXPECT_TRUE(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->isChecked());
    EXPECT_EQ(TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->toolTip(), u("传感器状态异常,无法开启。"));

    // No device selected: the read fails.
    workbench.setSelectedSpectrometer(QString());
    prompter.prompts.clear();
    TimeSeriesSettingPanelProbe::checkButton(*panel)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].text, u("获取温度失败！"));
}

// ---- export ---------------------------------------------------------------------------------

TEST_F(TimeSeriesPanelTest, ExportWritesOneFilePerChannel)
{
    // POSIX zone strings count west as positive, so "-3" is three hours ahead of UTC and 09:12:05
    // is exported as 12:12:05. The object must live until the last export, since the times are
    // converted when the files are written.
    const FixedZone zone("TST-3"); // UTC+3
    const QString dir = TestSupport::makeTempDir("export");
    setLive(1834.5);
    add(700, 0, TimeSeriesSettingPanelProbe::processedRadio(*panel)); // beyond the last pixel: no samples
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    add(500, 502, TimeSeriesSettingPanelProbe::rawRadio(*panel), true);
    startRecording();
    TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->setEnabled(true);
    TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->click();
    workbench.setDeviceTemperature(25.37f);
    sample(1741943525000); // 09:12:05 UTC
    // Samples keep being taken while the temperature is off, so the series gets a gap. The next
    // sample is 600 ms later, within the same exported second; because readings are keyed by
    // milliseconds it does not pick up the 25.37 of the sample before it.
    TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->click(); // the next sample has no temperature
    setLive(1836.0);
    sample(1741943525600); // the same second
    TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->click();
    workbench.setDeviceTemperature(26.0f);
    sample(1741943526004);

    struct Case
    {
        bool temperature;
        QList<QStringList> rows;
    };
    // Pixel 3 gives 1834.5 + 3 = 1837.50 and then 1836 + 3 = 1839.00. With the temperature on, a
    // sample without a reading has a shorter row. With it off the whole column is left out,
    // although the readings are still stored.
    const QList<Case> cases {
        {true,
         {{u("503nm 原始数据时序")},
          {u("时间"), u("强度"), u("温度(℃)")},
          {"25-03-14 12:12:05", "1837.50", "25.37"},
          {"25-03-14 12:12:05", "1839.00"},
          {"25-03-14 12:12:06", "1839.00", "26.00"}}},
        {false,
         {{u("503nm 原始数据时序")},
          {u("时间"), u("强度")},
          {"25-03-14 12:12:05", "1837.50"},
          {"25-03-14 12:12:05", "1839.00"},
          {"25-03-14 12:12:06", "1839.00"}}},
    };
    for (const Case &c : cases) {
        // setChecked() changes the state without emitting clicked(), so the difference between the
        // two passes comes from the state the export finds.
        TimeSeriesSettingPanelProbe::temperatureSwitch(*panel)->setChecked(c.temperature);
        prompter.prompts.clear();
        prompter.pathAnswers << dir + "/series.csv";
        prompter.buttonAnswers << QMessageBox::No;
        // Read before the export, because a finished export stores the chosen folder as the new
        // last path. On the second pass this is therefore already the test's own folder.
        const QString folder = ConfigManager::getInstance()->getLastExportPath();
        TimeSeriesSettingPanelProbe::exportButton(*panel)->click();
        EXPECT_TRUE(prompter.proposed.startsWith(folder + "/"));
        EXPECT_TRUE(prompter.proposed.endsWith(u("时序.csv"))) << prompter.proposed.toStdString();
        // Only the length of the time stamp is checked, not its digits: 13 characters for the
        // stamp plus 6 for the two Chinese characters and ".csv", 19 in all.
        EXPECT_EQ(prompter.proposed.section('/', -1).size(), QString("250314-091205").size() + 6);
        EXPECT_EQ(prompter.filter, u("CSV文件 (*.csv)"));
        EXPECT_EQ(ConfigManager::getInstance()->getLastExportPath(), dir);
        EXPECT_EQ(TestSupport::pythonCsvRows(dir + u("/series-503nm 原始数据.csv")), c.rows) << c.temperature;
        const QList<QStringList> range = TestSupport::pythonCsvRows(dir + u("/series-500 - 502nm 原始数据.csv"));
        // Two header lines and three samples. Row 2 is the first sample, whose range from 500 to
        // 502 covers pixels 0 and 1: (1834.5 + 1835.5) / 2 = 1835.00.
        ASSERT_EQ(range.size(), 5);
        EXPECT_EQ(range[2].value(1), QString("1835.00"));
        // A channel without samples still gets its two header lines.
        EXPECT_EQ(TestSupport::pythonCsvRows(dir + u("/series-700nm 处理后数据.csv")).size(), 2);
        // The save dialog and a single question. Three files are written, but the user is asked
        // about the folder once.
        ASSERT_EQ(prompter.prompts.size(), 2);
        EXPECT_EQ(prompter.prompts[1].kind, QString("question"));
        EXPECT_EQ(prompter.prompts[1].title, u("提示"));
        EXPECT_EQ(prompter.prompts[1].text, u("导出成功！是否打开所在文件夹？"));
    }
    // No trailing comma on rows without a temperature: the raw bytes.
    QFile file(dir + u("/series-503nm 原始数据.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Index 3 is the second sample, after the title line, the column names and the first sample.
    // Comparing the bytes also shows that lines end in a bare line feed; a carriage return would
    // remain at the end of this piece.
    EXPECT_EQ(file.readAll().split('\n').value(3), QByteArray("25-03-14 12:12:05,1839.00"));
    EXPECT_TRUE(prompter.openedUrls.isEmpty());

    // Yes opens the folder.
    prompter.pathAnswers << dir + "/again";
    prompter.buttonAnswers << QMessageBox::Yes;
    TimeSeriesSettingPanelProbe::exportButton(*panel)->click();
    EXPECT_TRUE(QFile::exists(dir + u("/again-503nm 原始数据.csv")));
    // The folder is opened once and not each of the files in it.
    EXPECT_EQ(prompter.openedUrls, QList<QUrl>{QUrl::fromLocalFile(dir)});

    // Cancelled: nothing asked, nothing written.
    prompter.prompts.clear();
    // The earlier exports used up the queued paths, so the dialog returns none, which the panel
    // takes as cancelled. The single recorded prompt is the dialog itself.
    TimeSeriesSettingPanelProbe::exportButton(*panel)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, QString("save"));
}

// Only a dot in the last path component counts as the start of an extension, so "b.c" is left
// alone when the file is just "run". Of several extensions only the last is removed: "run.tar.csv"
// becomes "run.tar-x.csv".
TEST_F(TimeSeriesPanelTest, AFolderWithADotKeepsItsNameWhenTheFileHasNoExtension)
{
    EXPECT_EQ(TimeSeriesCsv::channelFileName("/a/b.c/run", "x"), QString("/a/b.c/run-x.csv"));
    EXPECT_EQ(TimeSeriesCsv::channelFileName("/a/b.c/run.csv", "x"), QString("/a/b.c/run-x.csv"));
    EXPECT_EQ(TimeSeriesCsv::channelFileName("/a/run.tar.csv", "x"), QString("/a/run.tar-x.csv"));
}

TEST_F(TimeSeriesPanelTest, AnUnwritableTargetIsNamedAndNoSuccessIsClaimed)
{
    const QString dir = TestSupport::makeTempDir("export");
    setLive(10);
    add(503, 0, TimeSeriesSettingPanelProbe::rawRadio(*panel));
    startRecording();
    sample(nowMs);
    // The export does not create missing folders, so opening the channel's file fails here.
    const QString missing = dir + "/no such folder/series.csv";
    prompter.pathAnswers << missing;
    TimeSeriesSettingPanelProbe::exportButton(*panel)->click();
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].kind, QString("warning"));
    EXPECT_EQ(prompter.prompts[1].title, u("导出数据"));
    // The message names the file of the channel that failed, not the path chosen in the dialog, as
    // the latter is never written itself.
    EXPECT_TRUE(prompter.prompts[1].text.contains(dir + u("/no such folder/series-503nm 原始数据.csv")));
    EXPECT_TRUE(prompter.openedUrls.isEmpty());

    // A special file in the way is refused, not written into.
    prompter.prompts.clear();
    // The folder has exactly the name the export derives from "blocked.csv" and the channel's
    // label. If the naming scheme changes, this must change with it or nothing will be in the way.
    QDir().mkpath(dir + u("/blocked-503nm 原始数据.csv")); // a folder where the file would go
    prompter.pathAnswers << dir + "/blocked.csv";
    TimeSeriesSettingPanelProbe::exportButton(*panel)->click();
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[1].kind, QString("warning"));
    EXPECT_TRUE(QFileInfo(dir + u("/blocked-503nm 原始数据.csv")).isDir());
}
