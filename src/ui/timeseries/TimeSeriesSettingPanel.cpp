/*
 * Turns each finished spectrum into points on a time plot and manages the controls that choose
 * what is followed. Both appendSample() overloads wrap their arrays in a fetch function and meet
 * in appendSampleFrom(), where the sampler computes and stores the values before they are drawn.
 * The list rows, sampler.channels and channelGraphs describe the same channels: the label ties a
 * row to its channel, the index ties a channel to its curve, so adding, removing and clearing must
 * change all three. Recording can be switched on only once a channel exists, and the temperature
 * switch is enabled only by a successful sensor check.
 */
#include "ui/timeseries/TimeSeriesSettingPanel.h"
#include "measurement/SessionSpectrometers.h"
#include "app/FileDialogFolders.h"

#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/plots/PlotStyle.h"
#include "ui/widgets/Prompter.h"
#include "ui/timeseries/TimeSeriesCsv.h"
#include "app/WorkbenchState.h"

#include "ui/plots/QcpInclude.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {
// The sample key is the time in seconds; the plot shows the 15 s before it and 2 s after.
constexpr double windowBefore = 15.0;
constexpr double windowAfter = 2.0;

// Six significant digits with trailing zeros dropped: 23.456789 reads 23.4568℃ and 25.0 reads 25℃.
QString celsiusText(float t)
{
    return QString::number(double(t), 'g', 6) + QStringLiteral("℃");
}
}

// Built on first use and shared by the panels without a window; it has no data members, so one
// panel cannot disturb another through it.
TimeSeriesWindowHost &TimeSeriesWindowHost::none()
{
    static TimeSeriesWindowHost host;
    return host;
}

TimeSeriesSettingPanel::TimeSeriesSettingPanel(SessionSpectrometers &spectrometers, const TimeSeriesPanelHost &host,
                                               SequencePlot *plot, QWidget *parent)
    : QWidget(parent),
      host(host),
      plotPage(plot),
      clock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      spectrometers(spectrometers)
{
    setWindowTitle(tr("时序设置"));
    auto *layout = new QVBoxLayout(this);

    auto *seriesBox = new QGroupBox(tr("Y轴幅值时序"), this);
    auto *form = new QFormLayout(seriesBox);
    // A row too wide for the column (the data kinds in a longer language) puts its label above it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    recordSwitch = new QCheckBox(seriesBox);
    recordSwitch->setObjectName(QStringLiteral("recordSwitch"));
    form->addRow(tr("开关:"), recordSwitch);

    auto *typeRows = new QVBoxLayout;
    auto *typeLine = new QHBoxLayout;
    rawRadio = new QRadioButton(tr("原始数据"), seriesBox);
    rawRadio->setObjectName(QStringLiteral("rawRadio"));
    darkSubtractedRadio = new QRadioButton(tr("减暗数据"), seriesBox);
    processedRadio = new QRadioButton(tr("处理后数据"), seriesBox);
    // Radio buttons under one parent exclude each other by default. The data kinds and the
    // single/range choice share seriesBox, so each set needs its own group, or picking a range
    // would uncheck the data kind.
    dataTypeGroup = new QButtonGroup(this);
    dataTypeGroup->setExclusive(true);
    for (QRadioButton *b : {rawRadio, darkSubtractedRadio, processedRadio}) {
        dataTypeGroup->addButton(b);
        typeLine->addWidget(b);
    }
    typeLine->addStretch();
    processedRadio->setChecked(true);
    auto *shapeLine = new QHBoxLayout;
    singleRadio = new QRadioButton(tr("单波长"), seriesBox);
    rangeRadio = new QRadioButton(tr("波长范围"), seriesBox);
    auto *shapeGroup = new QButtonGroup(this);
    shapeGroup->setExclusive(true);
    for (QRadioButton *b : {singleRadio, rangeRadio}) {
        shapeGroup->addButton(b);
        shapeLine->addWidget(b);
    }
    shapeLine->addStretch();
    singleRadio->setChecked(true);
    typeRows->addLayout(typeLine);
    typeRows->addLayout(shapeLine);
    form->addRow(tr("数据类型:"), typeRows);

    startSpin = new QDoubleSpinBox(seriesBox);
    startSpin->setObjectName(QStringLiteral("startSpin"));
    startSpin->setRange(0, 5000);
    startSpin->setSuffix(QStringLiteral(" nm"));
    startSpin->setValue(0);
    form->addRow(tr("开始波长:"), startSpin);
    endSpin = new QDoubleSpinBox(seriesBox);
    endSpin->setRange(0, 5000);
    endSpin->setSuffix(QStringLiteral(" nm"));
    endSpin->setValue(0);
    // Matches singleRadio being checked at the start. setChecked() emits no clicked signal, so
    // onYAxistDataTypeChanged() does not do this for the initial state.
    endSpin->setEnabled(false);
    form->addRow(tr("结束波长:"), endSpin);

    addButton = new QPushButton(tr("添加"), seriesBox);
    addButton->setObjectName(QStringLiteral("addButton"));
    form->addRow(addButton);

    auto *listBox = new QGroupBox(tr("波长列表"), seriesBox);
    auto *listLayout = new QVBoxLayout(listBox);
    wavelengthList = new QListWidget(listBox);
    wavelengthList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    wavelengthList->setContextMenuPolicy(Qt::CustomContextMenu);
    wavelengthList->setAlternatingRowColors(true);
    listLayout->addWidget(wavelengthList);
    form->addRow(listBox);
    layout->addWidget(seriesBox);

    auto *temperatureBox = new QGroupBox(tr("环境温度监测"), this);
    auto *temperatureForm = new QFormLayout(temperatureBox);
    temperatureSwitch = new QCheckBox(temperatureBox);
    temperatureSwitch->setChecked(false);
    // Stays disabled until onCheckTemperatureBtnClicked() gets a plausible reading; the tooltip
    // tells the operator why.
    temperatureSwitch->setEnabled(false);
    temperatureSwitch->setMouseTracking(true);
    temperatureSwitch->setToolTip(tr("请先点击'检查'按钮,确认传感器状态。"));
    temperatureForm->addRow(tr("开关:"), temperatureSwitch);
    temperatureLabel = new QLabel(QStringLiteral("-"), temperatureBox);
    temperatureForm->addRow(tr("末次检测温度:"), temperatureLabel);
    checkButton = new QPushButton(tr("检查"), temperatureBox);
    temperatureForm->addRow(tr("传感器状态:"), checkButton);
    layout->addWidget(temperatureBox);

    auto *buttons = new QHBoxLayout;
    clearBufferButton = new QPushButton(tr("清空缓存"), this);
    exportButton = new QPushButton(tr("导出数据"), this);
    buttons->addWidget(clearBufferButton);
    buttons->addWidget(exportButton);
    layout->addLayout(buttons);
    layout->addStretch();

    // These connections use clicked, not toggled, so setChecked() from code does not run the
    // slots. The names are matched as text at run time: renaming a slot compiles but breaks its
    // connection, and the (bool) signature selects the overload.
    connect(recordSwitch, SIGNAL(clicked(bool)), this, SLOT(onYAxisSwitchClicked(bool)));
    connect(temperatureSwitch, SIGNAL(clicked(bool)), this, SLOT(onTemperatureSwitchClicked(bool)));
    connect(singleRadio, SIGNAL(clicked(bool)), this, SLOT(onYAxistDataTypeChanged(bool)));
    connect(rangeRadio, SIGNAL(clicked(bool)), this, SLOT(onYAxistDataTypeChanged(bool)));
    connect(addButton, SIGNAL(clicked(bool)), this, SLOT(onYAxisAddClicked(bool)));
    connect(wavelengthList, SIGNAL(customContextMenuRequested(QPoint)), this,
            SLOT(onYAxisListContextMenuRequested(QPoint)));
    connect(checkButton, SIGNAL(clicked(bool)), this, SLOT(onCheckTemperatureBtnClicked(bool)));
    connect(clearBufferButton, SIGNAL(clicked(bool)), this, SLOT(onClearDataBufBtnClicked(bool)));
    connect(exportButton, SIGNAL(clicked(bool)), this, SLOT(onExportDataBtnClicked(bool)));
}

void TimeSeriesSettingPanel::setClock(std::function<qint64()> clock)
{
    this->clock = std::move(clock);
}

// ---- samples --------------------------------------------------------------------------------

void TimeSeriesSettingPanel::appendSample()
{
    // Tested before the store is touched, so a spectrum costs nothing while recording is off.
    if (!recordSwitch->isChecked() || sampler.channels.isEmpty())
        return;
    DataSource *store = windowHost().recordStore();
    if (!store || store->count() <= 0)
        return;
    // The live record, wherever imported or saved records put it: the newest record of the store
    // may be a static one.
    const int index = store->indexOfId(windowHost().liveRecordId());
    // The live record may not be in the store; no sample is then taken rather than one from
    // another record.
    if (index < 0)
        return;
    // The lambda's return type is deduced, so each branch must return the same vector type. The
    // index holds only while the store's order stays as it is, so the fetch is for use within this
    // call.
    appendSampleFrom([store, index](TimeSeriesArray which) {
        switch (which) {
        case TimeSeriesArray::Wavelengths:
            return store->arraysOf(index).wavelengths;
        case TimeSeriesArray::RawSpectrum:
            return store->arraysOf(index).rawSpectra;
        case TimeSeriesArray::DarkSubtractedSpectrum:
            return store->arraysOf(index).darkSubtractedSpectra;
        case TimeSeriesArray::ProcessedWavelengths:
            return store->arraysOf(index).processedWavelengths;
        case TimeSeriesArray::ProcessedSpectrum:
            return store->arraysOf(index).processedSpectra;
        }
        return QVector<double>();
    });
}

void TimeSeriesSettingPanel::appendSample(const TimeSeriesSpectrum &spectrum)
{
    if (!recordSwitch->isChecked() || sampler.channels.isEmpty())
        return;
    // The spectrum is captured by reference, so the fetch must not be kept beyond this call.
    appendSampleFrom([&spectrum](TimeSeriesArray which) {
        switch (which) {
        case TimeSeriesArray::Wavelengths:
            return spectrum.wavelengths;
        case TimeSeriesArray::RawSpectrum:
            return spectrum.rawSpectrum;
        case TimeSeriesArray::DarkSubtractedSpectrum:
            return spectrum.darkSubtractedSpectrum;
        case TimeSeriesArray::ProcessedWavelengths:
            return spectrum.processedWavelengths;
        case TimeSeriesArray::ProcessedSpectrum:
            return spectrum.processedSpectrum;
        }
        return QVector<double>();
    });
}

void TimeSeriesSettingPanel::appendSampleFrom(const TimeSeriesSampler::ArrayFetch &fetch)
{
    if (!plotPage)
        return;
    // The clock is read once, so the channels and the temperature of one spectrum share the same
    // time. The plot takes seconds and the sampler milliseconds: 5500 ms gives the key 5.5.
    const qint64 ms = clock();
    const double key = double(ms) / 1000.0;
    const QVector<bool> taken = sampler.sample(fetch, ms);

    bool moved = false;
    for (int i = 0; i < taken.size(); ++i) {
        // A channel that gave no value this time gets no point, and its curve is not created for
        // it.
        if (!taken.at(i))
            continue;
        // Brings the curve list up to the channel count before it is indexed; the entries added
        // are null and get their curves below.
        if (channelGraphs.size() <= i)
            channelGraphs.resize(sampler.channels.size());
        const TimeSeriesChannel &channel = sampler.channels.at(i);
        QPointer<QCPGraph> &graph = channelGraphs[i];
        // The curve is made at the first sample, and again after the plot has deleted it, since
        // the QPointer then reads null. Its colour follows the channel's index at that moment.
        if (!graph)
            graph = plotPage->addCurve({PlotStyle::seriesColour(i), channel.label, QCPScatterStyle::ssCross});
        graph->addData(key, channel.values.last());
        moved = true;
    }
    // The right edge and the width are passed: a sample at 100 s gives an edge of 102 and a width
    // of 17, so the plot shows 85 to 102. Without a new point the time window is left where it is.
    if (moved)
        plotPage->showTimeUpTo(key + windowAfter, windowBefore + windowAfter);

    // Runs even when no channel gave a value, so the temperature series can hold times that the
    // channels lack.
    appendTemperaturePoint(key, ms);

    double lo = 0.0;
    double hi = 0.0;
    sampler.intensityRange(&lo, &hi);
    plotPage->setIntensityRange(lo, hi);
    // Only the redraw is skipped when the plot is not following the newest sample; the points have
    // already been added and appear with its next redraw.
    if (followsNewest())
        plotPage->refresh();
}

// Adds one ambient reading to the plot, the sampler and the label. The caller must have checked
// plotPage, which is used here without a test.
void TimeSeriesSettingPanel::appendTemperaturePoint(double key, qint64 ms)
{
    if (!temperatureSwitch->isChecked() || !host.state)
        return;
    const float t = host.state->deviceTemperature();
    if (!temperatureGraph) {
        temperatureGraph = plotPage->addCurve({QColor(0, 0, 255), tr("温度"), QCPScatterStyle::ssCircle, 6.0, true});
    }
    temperatureGraph->addData(key, double(t));
    sampler.recordTemperature(ms, t);
    temperatureLabel->setText(celsiusText(t));
}

bool TimeSeriesSettingPanel::followsNewest() const
{
    if (!plotPage)
        return true;
    return plotPage->followsNewest();
}

void TimeSeriesSettingPanel::timeExtent(double &minKey, double &maxKey)
{
    sampler.timeExtent(&minKey, &maxKey);
}

// ---- switches and channels ------------------------------------------------------------------

void TimeSeriesSettingPanel::onYAxisSwitchClicked(bool on)
{
    // A refused click has already checked the box, so it is unchecked again; that emits no clicked
    // signal and does not come back here. Switching off is accepted even with an empty list.
    if (on && sampler.channels.isEmpty()) {
        Prompter::instance()->warning(this, tr("警告"), tr("请先添加波长！"));
        recordSwitch->setChecked(false);
        return;
    }
    windowHost().setTimeSeriesTabVisible(on);
}

void TimeSeriesSettingPanel::onYAxisSwitchClicked()
{
    onYAxisSwitchClicked(recordSwitch->isChecked());
}

void TimeSeriesSettingPanel::onTemperatureSwitchClicked(bool on)
{
    // The state and the plot are each optional, so they are handled separately: one tells the
    // acquisition side whether to read the sensor, the other shows or hides the axis.
    if (host.state)
        host.state->setTimeSeriesTemperatureEnabled(on);
    if (plotPage)
        plotPage->showTemperatureAxis(on);
}

void TimeSeriesSettingPanel::onTemperatureSwitchClicked()
{
    onTemperatureSwitchClicked(temperatureSwitch->isChecked());
}

void TimeSeriesSettingPanel::onYAxistDataTypeChanged(bool)
{
    // Depends on sender(), so it works only when called through a radio button's signal; a direct
    // call changes nothing.
    if (sender() == singleRadio)
        endSpin->setEnabled(false);
    else if (sender() == rangeRadio)
        endSpin->setEnabled(true);
}

void TimeSeriesSettingPanel::onYAxisAddClicked(bool)
{
    const double start = startSpin->value();
    const double end = endSpin->value();
    const bool range = rangeRadio->isChecked();
    // An exact comparison is enough because the spin box rounds to its decimals, two by default:
    // typing 0.004 gives 0 and is refused.
    if (start == 0.0) {
        Prompter::instance()->warning(this, tr("警告"), tr("起始波长不能为0！"));
        return;
    }
    // Equal ends are accepted: 500 to 500 passes, 600 to 500 is refused. For a single wavelength
    // the end value is ignored.
    if (range && start > end) {
        Prompter::instance()->warning(this, tr("警告"), tr("结束波长不能小于开始波长！"));
        return;
    }
    quint16 type = TimeSeriesRawData;
    QString typeText;
    if (rawRadio->isChecked()) {
        typeText = rawRadio->text();
    } else if (darkSubtractedRadio->isChecked()) {
        type = TimeSeriesDarkSubtractedData;
        typeText = darkSubtractedRadio->text();
    } else if (processedRadio->isChecked()) {
        type = TimeSeriesProcessedData;
        typeText = processedRadio->text();
    }
    const QString label = TimeSeriesSampler::channelLabel(range, start, end, typeText);
    // Labels must be unique because removeCurrentChannel() finds the sampler's channel by the
    // row's text alone.
    for (int row = 0; row < wavelengthList->count(); ++row) {
        if (wavelengthList->item(row)->text() == label) {
            Prompter::instance()->warning(this, tr("警告"), tr("该波长已存在！"));
            return;
        }
    }
    wavelengthList->addItem(label);
    // A single wavelength is stored with an end of 0, whatever the disabled end box still shows.
    sampler.addChannel(label, start, range ? end : 0.0, type);
    // The null entry keeps the curve list in step with the channels until the first sample creates
    // the curve.
    channelGraphs.append(QPointer<QCPGraph>());
}

QMenu *TimeSeriesSettingPanel::buildListContextMenu()
{
    auto *menu = new QMenu(wavelengthList);
    // The order matters: onYAxisListContextMenuRequested() recognises the actions by position, 0
    // for removing and 1 for clearing.
    menu->addAction(tr("删除"));
    menu->addAction(tr("清空"));
    return menu;
}

void TimeSeriesSettingPanel::onYAxisListContextMenuRequested(const QPoint &pos)
{
    // The menu owns its actions, so it has to live until the chosen one has been compared.
    // Deleting it here also detaches it from the list widget, its parent.
    std::unique_ptr<QMenu> menu(buildListContextMenu());
    QAction *chosen = Prompter::instance()->execMenu(menu.get(), wavelengthList->mapToGlobal(pos));
    const QList<QAction *> actions = menu->actions();
    if (!chosen)
        return;
    if (chosen == actions.value(0))
        removeCurrentChannel();
    else if (chosen == actions.value(1))
        clearChannels();
}

void TimeSeriesSettingPanel::removeCurrentChannel()
{
    const int row = wavelengthList->currentRow();
    if (row < 0)
        return;
    // takeItem() hands the item over to the caller, so it is deleted here when the function ends,
    // after its text has been used.
    std::unique_ptr<QListWidgetItem> item(wavelengthList->takeItem(row));
    if (!item)
        return;
    const int index = sampler.removeChannel(item->text());
    if (index < 0 || index >= channelGraphs.size())
        return;
    // A copy is taken because the entry is removed before the curve. With three channels, removing
    // index 1 moves the third curve to index 1, keeping the later curves aligned with their
    // channels.
    const QPointer<QCPGraph> graph = channelGraphs.at(index);
    channelGraphs.remove(index);
    if (plotPage)
        plotPage->removeCurve(graph);
    else if (graph)
        graph->parentPlot()->removeGraph(graph.data());
}

// The record switch is not touched, but isRecording() becomes false and appendSample() does
// nothing until a channel is added.
void TimeSeriesSettingPanel::clearChannels()
{
    wavelengthList->clear();
    sampler.clearChannels();
    channelGraphs.clear();
    if (plotPage)
        plotPage->clearPlot();
}

// ---- sensor ---------------------------------------------------------------------------------

void TimeSeriesSettingPanel::onCheckTemperatureBtnClicked(bool)
{
    const QString key = host.state ? host.state->selectedSpectrometer() : QString();
    float t = 0.0f;
    const int rc = spectrometers.temperature(key, &t);
    if (rc != 0) {
        sensorFailed(tr("获取温度失败！"));
        return;
    }
    // Both limits are excluded, so exactly -200 or 1000 is refused, as are NaN and infinity. A
    // failed call was handled above, so t is a reported reading here.
    if (!std::isfinite(t) || !(t > -200.0f && t < 1000.0f)) {
        sensorFailed(tr("当前测量温度异常！"));
        return;
    }
    temperatureLabel->setText(celsiusText(t));
    temperatureSwitch->setEnabled(true);
    temperatureSwitch->setToolTip(QString());
}

void TimeSeriesSettingPanel::sensorFailed(const QString &text)
{
    Prompter::instance()->warning(this, tr("警告"), text);
    temperatureSwitch->setEnabled(false);
    temperatureSwitch->setToolTip(tr("传感器状态异常,无法开启。"));
}

// ---- buffers and export ---------------------------------------------------------------------

void TimeSeriesSettingPanel::onClearDataBufBtnClicked(bool)
{
    // Drops the samples but keeps the channels and their list rows, so recording carries on with
    // new curves.
    sampler.clearSamples();
    if (plotPage)
        plotPage->clearPlot();
    // The entries are emptied, not removed: their count must still match the channels, and a null
    // entry makes the next sample create a fresh curve.
    for (QPointer<QCPGraph> &graph : channelGraphs)
        graph = nullptr;
}

void TimeSeriesSettingPanel::onExportDataBtnClicked(bool)
{
    ConfigManager *store = ConfigManager::getInstance();
    const QString proposed = FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport) + QLatin1Char('/') +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd-hhmmss")) + tr("时序") +
                             QStringLiteral(".csv");
    const QString chosen =
        Prompter::instance()->getSaveFileName(this, tr("保存文件"), proposed, tr("CSV文件 (*.csv)"));
    if (chosen.isEmpty())
        return;
    // Remembered as soon as a name is chosen, so it stays even if writing fails below.
    store->setLastExportPath(chosen);

    const bool withTemperature = temperatureSwitch->isChecked();
    TimeSeriesCsv::Titles titles;
    titles.series = tr("时序\n");
    titles.time = tr("时间,");
    titles.intensity = tr("强度,");
    titles.temperature = tr("温度(℃)\n");
    titles.intensityLast = tr("强度\n");
    QStringList failed;
    for (const TimeSeriesChannel &channel : sampler.channels) {
        // Each value needs its own time, so a channel whose two lists differ in length is left out
        // of the export.
        if (channel.timesMs.size() != channel.values.size())
            continue;
        // Each channel goes to its own file, named from the chosen path and the channel's label.
        const QString path = TimeSeriesCsv::channelFileName(chosen, channel.label);
        QString why;
        if (!TimeSeriesCsv::write(path, TimeSeriesCsv::content(channel, sampler.temperatures, withTemperature, titles),
                                  &why))
            failed << path + QStringLiteral(": ") + why;
    }
    if (!failed.isEmpty()) {
        Prompter::instance()->warning(this, tr("导出数据"), tr("以下文件未能写入：") + QLatin1Char('\n') + failed.join('\n'));
        return;
    }
    if (Prompter::instance()->question(this, tr("提示"), tr("导出成功！是否打开所在文件夹？"),
                                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        Prompter::instance()->openUrl(QUrl::fromLocalFile(QFileInfo(chosen).absolutePath()));
}

bool TimeSeriesSettingPanel::isRecording() const
{
    return recordSwitch && recordSwitch->isChecked() && !sampler.channels.isEmpty();
}
