/*
 * Runs a timed series of acquisitions and records, draws and exports what the chosen keys yield.
 * startSequence checks the preconditions, lays out the series and arms a timer; timerEvent asks
 * the window host for one acquisition and leaves the timer off, so the next sample needs another
 * call of scheduleNextSample. sampleSpectrum reads the live record, lets the series take their
 * values and passes these on to the plot. The run state is kept by the device host and shared by
 * both dialogs, so it is read afresh before a timer is armed or an acquisition is asked for. The
 * two dialog classes at the end differ in the style they hand to the common base.
 */
#include "ui/timeseries/TimeSequenceDialog.h"
#include "ui/widgets/DialogCloseButton.h"
#include "app/FileDialogFolders.h"

#include "app/AppendFile.h"
#include "app/ConfigManager.h"
#include "ui/plots/PlotStyle.h"
#include "records/DataSource.h"
#include "ui/widgets/LogWidget.h"
#include "ui/widgets/Prompter.h"
#include "app/ReplacementFile.h"
#include "ui/timeseries/SequencePlot.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include "ui/plots/QcpInclude.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
// The timer waits this much longer than the interval the operator gave.
constexpr int TimerSlackMs = 20;

const char *const CsvFilter = "CSV File(*.csv);";
} // namespace

// Like the two functions below, answers with one object made on first use. The default methods
// keep no state, so any number of dialogs can share it.
SequenceDeviceHost &SequenceDeviceHost::none()
{
    static SequenceDeviceHost host;
    return host;
}

SequenceWindowHost &SequenceWindowHost::none()
{
    static SequenceWindowHost host;
    return host;
}

SequencePeriodPageHost &SequencePeriodPageHost::none()
{
    static SequencePeriodPageHost host;
    return host;
}

// Missing hosts are replaced by the do-nothing ones, so the methods call them without a test.
// workbench and plotPage can stay null and are tested where they are used. The hosts are not owned
// here and have to outlive the dialog.
TimeSequenceDialog::TimeSequenceDialog(const TimeSequenceStyle &style, const TimeSequenceNeighbours &neighbours,
                                       SequencePlot *plot, QWidget *parent)
    : QDialog(parent)
    , style(style)
    , workbench(neighbours.state)
    , deviceHost(neighbours.device ? *neighbours.device : SequenceDeviceHost::none())
    , windowHost(neighbours.window ? *neighbours.window : SequenceWindowHost::none())
    , periodPageHost(neighbours.periodPage ? *neighbours.periodPage : SequencePeriodPageHost::none())
    , plotPage(plot)
{
    setWindowTitle(style.windowTitle);
    setFixedWidth(600);
    dateTicker = QSharedPointer<QCPAxisTickerDateTime>(new QCPAxisTickerDateTime);

    auto *layout = new QVBoxLayout(this);

    intervalGroup = new QGroupBox(style.intervalGroupTitle, this);
    auto *intervalForm = new QFormLayout(intervalGroup);
    intervalForm->setVerticalSpacing(10);
    ultraFastCheck = new QCheckBox(intervalGroup);
    // Unchecked and disabled, so the operator cannot turn this mode on.
    ultraFastCheck->setChecked(false);
    ultraFastCheck->setEnabled(false);
    intervalForm->addRow(tr("超高速连续采集 [最长持续时间10分钟]：   "), ultraFastCheck);
    intervalEdit = new QLineEdit(QStringLiteral("100"), intervalGroup);
    intervalForm->addRow(tr("慢速间隔采集时间 (ms) [最小100ms]：   "), intervalEdit);
    layout->addWidget(intervalGroup);

    wavelengthGroup = new QGroupBox(style.wavelengthGroupTitle, this);
    auto *wavelengthForm = new QFormLayout(wavelengthGroup);
    wavelengthForm->setVerticalSpacing(10);
    startEdit = new QLineEdit(wavelengthGroup);
    wavelengthForm->addRow(style.startLabel, startEdit);
    endEdit = new QLineEdit(wavelengthGroup);
    wavelengthForm->addRow(style.endLabel, endEdit);
    // Without this style flag the button is not made, which is why the naming loop, the
    // connections and setEntryControlsEnabled test the pointer first.
    if (style.singleButton) {
        addSingleButton = new QPushButton(tr("添加波长"), wavelengthGroup);
        wavelengthForm->addRow(tr("添加单个波长点 [波长]"), addSingleButton);
    }
    addRangeButton = new QPushButton(style.rangeButtonText, wavelengthGroup);
    wavelengthForm->addRow(style.rangeRowLabel, addRangeButton);
    layout->addWidget(wavelengthGroup);

    listGroup = new QGroupBox(tr("已选波长范围"), this);
    auto *listForm = new QFormLayout(listGroup);
    listForm->setVerticalSpacing(10);
    rangeCombo = new QComboBox(listGroup);
    listForm->addRow(tr("范围列表：   "), rangeCombo);
    deleteButton = new QPushButton(tr("删除"), listGroup);
    listForm->addRow(style.deleteRowLabel, deleteButton);
    layout->addWidget(listGroup);

    // Three a row: six side by side are cut in the dialog's width in a longer language.
    auto *buttons = new QGridLayout;
    startButton = new QPushButton(tr("开始时序采集"), this);
    pauseButton = new QPushButton(tr("暂停"), this);
    resumeButton = new QPushButton(tr("恢复"), this);
    stopButton = new QPushButton(tr("停止"), this);
    showButton = new QPushButton(tr("显示时序图"), this);
    exportButton = new QPushButton(tr("导出时序图"), this);
    for (QPushButton *b : {startButton, pauseButton, resumeButton, stopButton, showButton, exportButton}) {
        // The count before adding is the index of the next free cell: the fifth button finds 4 and
        // goes to row 1, column 1.
        const int at = buttons->count();
        buttons->addWidget(b, at / 3, at % 3);
    }
    layout->addLayout(buttons);
    // Resuming means nothing before a run has been started: there is no run file yet.
    resumeButton->setEnabled(false);

    // Scripts and tests find the controls by these names.
    const std::pair<QWidget *, const char *> named[] = {
        {intervalGroup, "intervalGroup"}, {ultraFastCheck, "ultraFastCheck"}, {intervalEdit, "intervalEdit"},
        {wavelengthGroup, "wavelengthGroup"}, {startEdit, "startEdit"}, {endEdit, "endEdit"},
        {addSingleButton, "addSingleButton"}, {addRangeButton, "addRangeButton"}, {listGroup, "listGroup"},
        {rangeCombo, "rangeCombo"}, {deleteButton, "deleteButton"}, {startButton, "startButton"},
        {pauseButton, "pauseButton"}, {resumeButton, "resumeButton"}, {stopButton, "stopButton"},
        {showButton, "showButton"}, {exportButton, "exportButton"}};
    for (const auto &n : named)
        if (n.first)
            n.first->setObjectName(QLatin1String(n.second));

    connect(startButton, SIGNAL(clicked()), this, SLOT(startSequence()));
    connect(pauseButton, SIGNAL(clicked()), this, SLOT(pauseSequence()));
    connect(resumeButton, SIGNAL(clicked()), this, SLOT(resumeSequence()));
    connect(stopButton, SIGNAL(clicked()), this, SLOT(stopSequence()));
    connect(showButton, SIGNAL(clicked()), this, SLOT(showSequence()));
    connect(deleteButton, SIGNAL(clicked()), this, SLOT(delWave()));
    if (addSingleButton)
        connect(addSingleButton, SIGNAL(clicked()), this, SLOT(addSingleWave()));
    connect(addRangeButton, SIGNAL(clicked()), this, SLOT(addRangeWave()));
    connect(exportButton, SIGNAL(clicked()), this, SLOT(exportClick()));
    addDialogCloseButton(this);
}

bool TimeSequenceDialog::ultraFast() const
{
    return ultraFastCheck->isChecked();
}

// The start time, the clock texts and the sample keys are all read through here, so a clock that
// has been set governs them together.
qint64 TimeSequenceDialog::nowMs() const
{
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

int TimeSequenceDialog::state() const
{
    return deviceHost.sequenceState();
}

// Writes the value only on success. On failure the operator has already been told, so the callers
// simply return.
bool TimeSequenceDialog::readWavelength(QLineEdit *edit, double *value)
{
    Prompter *prompter = Prompter::instance();
    const QString text = edit->text();
    if (text.isEmpty()) {
        prompter->information(this, tr("问题"), tr("所选波长为空"), QMessageBox::Ok);
        return false;
    }
    if (!LogWidget::isNumeric(text)) {
        prompter->information(this, tr("问题"), tr("波长只能为数字"), QMessageBox::Ok);
        return false;
    }
    *value = text.toDouble();
    return true;
}

void TimeSequenceDialog::addSingleWave()
{
    double w = 0.0;
    if (!readWavelength(startEdit, &w))
        return;
    const QString key = SequenceSeries::singleKey(w);
    // The key goes to the front of the key list and its entry to the front of the box, so one
    // index names the same choice in both; delWave relies on this. Adding 532 and then 600 leaves
    // 600 at index 0 in both.
    series.addKey(key);
    rangeCombo->insertItem(0, QIcon(), key, QVariant());
    rangeCombo->setCurrentIndex(0);
}

void TimeSequenceDialog::addRangeWave()
{
    double s = 0.0, e = 0.0;
    // The end field is not read when the start field fails, so the operator gets one message at a
    // time.
    if (!readWavelength(startEdit, &s) || !readWavelength(endEdit, &e))
        return;
    series.addKey(SequenceSeries::rangeKey(s, e));
    rangeCombo->insertItem(0, QIcon(), SequenceSeries::rangeItemText(s, e), QVariant());
    rangeCombo->setCurrentIndex(0);
}

void TimeSequenceDialog::delWave()
{
    // Taken before anything is removed, because the box changes its current index when an entry
    // goes. An empty box answers -1 and ends in the test below.
    const int i = rangeCombo->currentIndex();
    if (i < 0 || i >= rangeCombo->count() || i >= series.keys.size())
        return;
    rangeCombo->removeItem(i);
    series.removeKey(i);
    if (rangeCombo->count() > 0)
        rangeCombo->setCurrentIndex(0);
}

// Series are found by the index of their key, so the list of keys must not change while samples
// are coming in. The explicit element type lets the different control classes stand in one list.
void TimeSequenceDialog::setEntryControlsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{rangeCombo, startEdit, endEdit, intervalEdit, addSingleButton,
                                                       addRangeButton, deleteButton, exportButton})
        if (w)
            w->setEnabled(on);
}

// The checks come first, and each refusal returns before the series of the previous run are
// emptied. Only after the run file has been opened once is anything of the old run replaced.
void TimeSequenceDialog::startSequence()
{
    Prompter *prompter = Prompter::instance();
    if (series.keys.isEmpty()) {
        prompter->information(this, tr("问题"), tr("所选波长为空"), QMessageBox::Ok);
        return;
    }
    if (deviceHost.deviceCount() == 0) {
        prompter->information(this, tr("未发现设备"), tr("没有找到合适的光谱仪器设备"), QMessageBox::Ok);
        return;
    }
    // Only the Raman mode needs a laser; without a workbench state this check is skipped.
    if (workbench && workbench->chosenRunningMode() == RUNNING_MODE_RAMAN && deviceHost.laserCount() == 0) {
        prompter->information(this, tr("未发现设备"), tr("没有找到合适的激光器设备"), QMessageBox::Ok);
        return;
    }
    // startRun lays out a series per key, so this list is filled after an earlier start even when
    // no sample was taken.
    if (!series.values.isEmpty()
        && prompter->question(this, tr("问题"), tr("内存中有数据未保存，是否开始新的采集？"),
                              QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return;
    ConfigManager *settings = ConfigManager::getInstance();
    const QString path = prompter->getSaveFileName(this, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport), CsvFilter);
    if (path.isEmpty())
        return;
    settings->setLastExportPath(path);
    // The device panel appends one line per sample; a file that cannot be made would lose them all.
    {
        // Opened just to learn whether it can be; the inner block ends the object's life before
        // the first acquisition.
        AppendFile file;
        QString error;
        if (!file.open(path, &error)) {
            prompter->critical(this, tr("开始时序采集"), tr("无法写入文件：%1\n%2").arg(path, error), QMessageBox::Ok);
            return;
        }
    }
    runFile = path;

    sampleCounter = 0;
    const qint64 now = nowMs();
    startTime = quint32(now / 1000);
    const QString clockText = QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("hh:mm:ss"));
    periodPageHost.showRunStart(clockText);

    series.startRun();
    // The list holds guarded pointers only; the curves belong to the plot, so clearing the list
    // deletes none of them.
    graphs.clear();
    if (plotPage) {
        for (int i = 0; i < series.keys.size(); ++i)
            graphs.append(newCurve(i));
    }

    periodPageHost.setRunControlsEnabled(false);
    // Has to come before scheduleNextSample, which arms no timer in any other state.
    deviceHost.setSequenceState(SEQUENCE_RUNNING);
    startButton->setEnabled(false);
    runStarted = true;
    resumeButton->setEnabled(true);

    const int ms = intervalEdit->text().toInt();
    if (ms > 0) {
        interval = ms;
        scheduleNextSample();
        windowHost.setCollectActionsEnabled(false);
        setEntryControlsEnabled(false);
    }
}

void TimeSequenceDialog::startTimerNow()
{
    // One timer at a time: a second arming replaces the first.
    killSampleTimer();
    windowHost.setTimeSeriesTabVisible(true);
    // The preset interval of 100 ms gives a wait of 120 ms. A coarse timer may be off by about 5
    // percent.
    timerId = startTimer(interval + TimerSlackMs, Qt::CoarseTimer);
}

void TimeSequenceDialog::killSampleTimer()
{
    if (timerId != 0)
        killTimer(timerId);
    // 0 stands for "no timer", as startTimer returns 0 only when it fails. Resetting it lets this
    // method be called at any time, also twice in a row.
    timerId = 0;
}

void TimeSequenceDialog::scheduleNextSample()
{
    // An acquisition may finish after the run was paused or stopped; this test keeps it from
    // starting the next wait.
    if (state() != SEQUENCE_RUNNING)
        return;
    startTimerNow();
}

void TimeSequenceDialog::timerEvent(QTimerEvent *event)
{
    // Timers that are not the sample timer belong to the base class.
    if (event->timerId() != timerId) {
        QDialog::timerEvent(event);
        return;
    }
    // A Qt timer repeats until it is killed. Ending it here makes it fire once, so no second
    // acquisition is asked for while this one is under way.
    killSampleTimer();
    // The other dialog may have paused or stopped the shared run meanwhile: no acquisition then.
    if (state() != SEQUENCE_RUNNING)
        return;
    // Counts the acquisitions asked for; the values themselves are recorded later in
    // sampleSpectrum.
    ++sampleCounter;
    periodPageHost.showSample(sampleCounter,
                              QDateTime::fromMSecsSinceEpoch(nowMs()).toString(QStringLiteral("hh:mm:ss")));
    windowHost.periodCollect(runFile, style.collectMode);
}

void TimeSequenceDialog::pauseSequence()
{
    // Setting the shared state also holds back a later scheduleNextSample. The series, the run
    // file and the counter are left as they are, so resumeSequence carries on with them.
    deviceHost.setSequenceState(SEQUENCE_PAUSED);
    killSampleTimer();
}

void TimeSequenceDialog::resumeSequence()
{
    // Before the first start no run has set a file or an interval to go on with.
    if (!runStarted)
        return;
    deviceHost.setSequenceState(SEQUENCE_RUNNING);
    startTimerNow();
}

// Ends the timer before the state changes, then gives back what the run had taken from the period
// page, the window and this dialog. The recorded series are kept, so they can still be shown and
// exported afterwards.
void TimeSequenceDialog::stopSequence()
{
    killSampleTimer();
    deviceHost.setSequenceState(SEQUENCE_STOPPED);
    windowHost.setPeriodSavePath(QString());
    if (workbench)
        workbench->setPeriodicRunActive(false);
    periodPageHost.setRunControlsEnabled(true);
    startButton->setEnabled(true);
    windowHost.collectFinished();
    setEntryControlsEnabled(true);
    if (workbench)
        workbench->setCollectState(COLLECT_IDLE);
    windowHost.setCollectActionsEnabled(true);
}

QCPGraph *TimeSequenceDialog::newCurve(int index) const
{
    // Needs a plot page, which the callers have tested. The colour depends on the index alone, so
    // a curve made again for the same series looks as before.
    return plotPage->addCurve({PlotStyle::seriesColour(index), series.keys.value(index)});
}

// Called right after a sample was appended to this series, so its list exists and is not empty. A
// curve deleted elsewhere reads as null here, hasCurve answers false for it, and a replacement is
// made.
QCPGraph *TimeSequenceDialog::graphFor(int index)
{
    while (graphs.size() <= index)
        graphs.append(QPointer<QCPGraph>());
    QCPGraph *graph = graphs[index];
    if (plotPage->hasCurve(graph))
        return graph;
    // The curve was removed from the plot (cleared by another page): a new one takes the series
    // recorded so far, all but the newest sample.
    graph = newCurve(index);
    // sampleSpectrum adds the newest point itself once it has the curve. After five samples four
    // are copied here and the fifth follows; copying all would draw it twice.
    const int n = series.values[index].size() - 1;
    graph->setData(series.times[index].mid(0, n), series.values[index].mid(0, n), false);
    graphs[index] = graph;
    return graph;
}

// Takes one sample per key from the live record. With no store or no live record the arrays stay
// empty: intensities then add nothing, while peak positions are recorded as -1.
void TimeSequenceDialog::sampleSpectrum()
{
    QVector<double> x, y;
    if (DataSource *store = windowHost.recordStore()) {
        // The live record, found by its id wherever imports and moves left it.
        const int live = store->liveIndex();
        if (live >= 0) {
            x = store->xAxisAt(live);
            y = store->yDataAt(live);
        }
    }
    // One time for all keys, in seconds with a fraction, as the date-time axis counts.
    const double key = double(nowMs()) / 1000.0;
    // Comes before the test for a plot page, so a dialog without a plot still records and can
    // export.
    const QVector<bool> sampled = series.sample(style.quantity, x, y, key);
    if (!plotPage)
        return;
    // The width of the time window in seconds: at key 1000 an intensity run shows 983 to 1000, a
    // peak run 985 to 1000.
    const double window = style.quantity == SequenceQuantity::Intensity ? 17.0 : 15.0;
    for (int i = 0; i < sampled.size(); ++i) {
        if (!sampled[i])
            continue;
        QCPGraph *graph = graphFor(i);
        graph->addData(key, series.values[i].last());
        // The changed range also reaches SequencePlot::xAxisChanged, which moves the scroll bar's
        // end on while the bar stands there.
        plotPage->setTimeRange(key - window, key);
    }
    double lo = 0.0, hi = 0.0;
    series.sampleRange(style.quantity, &lo, &hi);
    plotPage->setIntensityRange(lo, hi);
    // While the bar stands further back no repaint is asked for here, so a new sample does not
    // pull the picture away from the operator.
    if (plotPage->followsNewest())
        plotPage->refresh();
}

// Builds the curves anew from the recorded series, whatever the plot showed before. It can run
// during or after a run, since it reads the series and adds no sample to them.
void TimeSequenceDialog::showSequence()
{
    if (!plotPage)
        return;
    plotPage->clearCurves();
    // The curves were deleted with clearCurves; dropping the old pointers lets the list be filled
    // again by series index.
    graphs.clear();
    windowHost.resetPlotItems();
    if (style.quantity == SequenceQuantity::PeakPosition) {
        plotPage->setTimeAxis(dateTicker, 60);
    }
    QVector<double> x;
    if (DataSource *store = windowHost.recordStore()) {
        const int live = store->liveIndex();
        if (live >= 0)
            x = store->xAxisAt(live);
    }
    // Start values that the first samples replace: the lowest starts high, the highest at 0.
    double min = SequenceSeries::initialValueMin;
    double max = 0.0;
    for (int i = 0; i < series.keys.size(); ++i) {
        double lo = 0.0, hi = 0.0;
        SequenceSeries::boundsOf(series.keys[i], &lo, &hi);
        // A key outside the live record's wavelengths gets no curve. Without a live record x is
        // empty, so no key passes.
        if (!SequenceSeries::hasPixelInside(x, lo, hi))
            continue;
        // A key added since the last start has no series yet and gets an empty one, so the reads
        // below stay in bounds.
        series.ensureSeries(i + 1);
        for (double v : series.values[i]) {
            min = std::min(min, v);
            max = std::max(max, v);
        }
        QCPGraph *graph = newCurve(i);
        graph->setData(series.times[i], series.values[i], false);
        // Skipped keys leave null entries, so that graphs[i] still belongs to series i and
        // graphFor finds the right curve.
        while (graphs.size() <= i)
            graphs.append(QPointer<QCPGraph>());
        graphs[i] = graph;
        // A single sample would give a window of no width. Each longer series sets the window
        // again, so the last one drawn decides it.
        if (series.times[i].size() > 1)
            plotPage->setTimeRange(series.times[i].first(), series.times[i].last());
    }
    // Values from 500 to 900 give a margin of 50 and an axis from 450 to 950.
    const double margin = (max - min) * 0.125;
    plotPage->setIntensityRange(min - margin, max + margin);
    if (style.quantity == SequenceQuantity::PeakPosition)
        plotPage->setTimeAxisLabel(QStringLiteral("Counter"));
    plotPage->refresh();
}

void TimeSequenceDialog::exportClick()
{
    Prompter *prompter = Prompter::instance();
    if (series.values.isEmpty()) {
        prompter->information(this, tr("错误"), tr("时序图中没有数据"), QMessageBox::Ok);
        return;
    }
    const QString chosen =
        prompter->getSaveFileName(this, QString(), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport), CsvFilter);
    if (chosen.isEmpty())
        return;
    runFile = chosen;
    QStringList failed;
    // Ends with the shorter list, because keys can be added or removed after the series were laid
    // out.
    for (int w = 0; w < series.keys.size() && w < series.values.size(); ++w) {
        // Each key gets its own file: choosing "run.csv" with the keys 532 and 500,510 writes
        // "run-532.csv" and "run-500,510.csv".
        const QString name = SequenceSeries::exportFileName(chosen, series.keys[w]);
        const QByteArray text = SequenceSeries::exportText(series.times.value(w), series.values[w]);
        std::string error;
        // A file that cannot be written is noted and the loop goes on, so the others are still
        // exported and one message names all failures. encodeName turns the name into the bytes
        // the file system expects.
        if (!ReplacementFile::writeWhole(QFile::encodeName(name).toStdString(), text.constData(), size_t(text.size()),
                                         &error))
            failed << name + ": " + QString::fromStdString(error);
    }
    if (!failed.isEmpty())
        prompter->warning(this, tr("导出时序图"), tr("以下文件无法写入：\n%1").arg(failed.join('\n')), QMessageBox::Ok);
}

// ---- the two dialogs --------------------------------------------------------------------------

namespace {
// quantity selects the calculation in SequenceSeries::sample, and collectMode goes to the window
// host with each acquisition. The texts are translated through the dialog class because a free
// function has no tr of its own.
TimeSequenceStyle intensityStyle()
{
    TimeSequenceStyle s;
    s.quantity = SequenceQuantity::Intensity;
    s.collectMode = COLLECT_INTENSITY_SERIES;
    s.windowTitle = SequenceIntensityDialog::tr("Y轴幅值 时序测量");
    s.intervalGroupTitle = SequenceIntensityDialog::tr("Y轴幅值 时序图 - 采集间隔");
    s.wavelengthGroupTitle = SequenceIntensityDialog::tr("Y轴幅值 时序图 - 波长参数");
    s.startLabel = SequenceIntensityDialog::tr("起始波长：");
    s.endLabel = SequenceIntensityDialog::tr("结束波长：");
    s.singleButton = true;
    s.rangeRowLabel = SequenceIntensityDialog::tr("添加波长范围 [起始波长 ~ 结束波长]  ");
    s.rangeButtonText = SequenceIntensityDialog::tr("添加范围");
    s.deleteRowLabel = SequenceIntensityDialog::tr("删除单点波长 / 删除范围    ");
    return s;
}

// Without the single-wavelength button, the keys entered in this dialog are ranges, and each
// sample is the position of the largest value inside one.
TimeSequenceStyle xOffsetStyle()
{
    TimeSequenceStyle s;
    s.quantity = SequenceQuantity::PeakPosition;
    s.collectMode = COLLECT_PEAK_SERIES;
    s.windowTitle = SequenceXOffsetDialog::tr("最大强度对应X轴波长 时序测量");
    s.intervalGroupTitle = SequenceXOffsetDialog::tr("最大强度对应X轴波长 时序图 - 采集间隔");
    s.wavelengthGroupTitle = SequenceXOffsetDialog::tr("最大强度对应X轴波长 时序图 - 波长参数");
    s.startLabel = SequenceXOffsetDialog::tr("峰位检测 起始波长：");
    s.endLabel = SequenceXOffsetDialog::tr("峰位检测 结束波长：");
    s.singleButton = false;
    s.rangeRowLabel = SequenceXOffsetDialog::tr("添加峰位检测范围 [起始波长 ~ 结束波长]  ");
    s.rangeButtonText = SequenceXOffsetDialog::tr("添加峰位检测范围");
    s.deleteRowLabel = SequenceXOffsetDialog::tr("删除检测范围    ");
    return s;
}
} // namespace

// Passing the intensity style is all that sets this dialog apart here; the base class does the
// rest.
SequenceIntensityDialog::SequenceIntensityDialog(const TimeSequenceNeighbours &neighbours, SequencePlot *plot,
                                                 QWidget *parent)
    : TimeSequenceDialog(intensityStyle(), neighbours, plot, parent)
{
}

SequenceXOffsetDialog::SequenceXOffsetDialog(const TimeSequenceNeighbours &neighbours, SequencePlot *plot,
                                             QWidget *parent)
    : TimeSequenceDialog(xOffsetStyle(), neighbours, plot, parent)
{
}
