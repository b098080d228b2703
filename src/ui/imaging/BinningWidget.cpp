/*
 * Reads an area sensor column by column and draws the result as lines in a 3-D plot. A click runs
 * the whole readout inside one slot: a local thread delivers frames while a nested event loop
 * keeps events flowing. onFrame files each spectrum under its column, onCollectError marks the
 * readout as failed, and after the thread has ended buildSurface bins the stored columns. Changing
 * the line count bins the same columns again without a new readout.
 */
#include "ui/imaging/BinningWidget.h"
#include "ui/widgets/DialogCloseButton.h"
#include "measurement/SessionSpectrometers.h"
#include "measurement/SpectrometerModels.h"

#include "imaging/binning/AreaScanHost.h"
#include "imaging/binning/AreascanThread.h"
#include "app/MicrosecondsText.h"
#include "ui/widgets/Prompter.h"
#include "imaging/binning/VerticalBinning.h"
#include "ui/plots3d/WT3DPlotBase.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDebug>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

// columns gets its full size here, so onFrame can assign by index in whatever order frames come; a
// column not yet received is an empty vector.
BinningWidget::BinningWidget(SessionSpectrometers &spectrometers, AreaScanHost &host, QWidget *parent)
    : QWidget(parent), host(host), columns(areaSensorColumns),
      spectrometers(spectrometers)
{
    setObjectName("binningWidget");
    setWindowTitle(tr("面阵Binning"));
    setMinimumSize(800, 600);

    auto *side = new QWidget(this);
    side->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *sideLayout = new QVBoxLayout(side);
    auto *binningGroup = new QGroupBox(tr("垂直Binning"), side);
    auto *groupLayout = new QVBoxLayout(binningGroup);
    lineCountCombo = new QComboBox(binningGroup);
    lineCountCombo->setObjectName("lineCountCombo");
    lineCountCombo->addItems({ "x2", "x4", "x8", "x16", "x32", "x64" });
    // Entry 5 is "x64", which agrees with lineCount's starting value of 64. It is set before the
    // signal is connected, so no surface is built while the plot does not exist yet.
    lineCountCombo->setCurrentIndex(5);
    groupLayout->addWidget(lineCountCombo);
    sideLayout->addWidget(binningGroup);
    logView = new QTextEdit(side);
    logView->setReadOnly(true);
    sideLayout->addWidget(logView);
    progressBar = new QProgressBar(side);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    sideLayout->addWidget(progressBar);
    startButton = new QPushButton(tr("面阵采集"), side);
    startButton->setObjectName("startButton");
    sideLayout->addWidget(startButton);
    sideLayout->addStretch();

    surfacePlot = new WT3DPlotBase(this);
    surfacePlot->setTimeAxis(false);
    surfacePlot->setRotation(30, 0, -100);
    surfacePlot->makeCurrent();
    surfacePlot->replot();

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(side, 0);
    layout->addWidget(surfacePlot, 1);

    connect(lineCountCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &BinningWidget::onBinningCountIndexChanged);
    connect(startButton, &QPushButton::clicked, this, qOverload<bool>(&BinningWidget::onCollectBinningClicked));
    addDialogCloseButton(this);
}

BinningWidget::~BinningWidget() = default;

QString BinningWidget::logText() const
{
    return logView->toPlainText();
}

int BinningWidget::progressValue() const
{
    return progressBar->value();
}

QString BinningWidget::startButtonText() const
{
    return startButton->text();
}

void BinningWidget::log(const QString &line)
{
    logView->append(line);
}

void BinningWidget::onFrame(uint column, QVector<double> x, QVector<double> intensities)
{
    if (column < 1 || column > uint(areaSensorColumns)) {
        qDebug() << "列异常";
        return;
    }
    // The wavelengths come from the first accepted frame of a readout and serve for every line of
    // the plot. A frame dropped above leaves the flag set for the next one.
    if (firstColumnPending) {
        firstColumnPending = false;
        wavelengths = x;
    }
    columns[int(column) - 1] = intensities;
    log(tr("数据:%1/64").arg(column));
    progressBar->setValue(areaColumnProgress(int(column)));
}

// Does not end the readout's wait; the thread's finished signal does that. The cleared flag then
// makes onCollectBinningClicked log a failure and leave the plot as it was.
void BinningWidget::onCollectError(QString text)
{
    acquisitionOk = false;
    Prompter::instance()->warning(this, tr("警告"), text, QMessageBox::Ok);
    log(text);
}

void BinningWidget::onBinningCountIndexChanged(int index)
{
    lineCount = quint16(binningLineCount(index));
    buildSurface();
}

void BinningWidget::onCollectBinningClicked(bool)
{
    onCollectBinningClicked();
}

void BinningWidget::onCollectBinningClicked()
{
    if (host.isCollecting()) {
        Prompter::instance()->warning(this, tr("警告"), tr("请先停止采集。"), QMessageBox::Ok);
        return;
    }
    if (!host.hasSpectrometer()) {
        Prompter::instance()->warning(this, tr("警告"), tr("未检测到光谱仪。"), QMessageBox::Ok);
        return;
    }
    // The nested loop below still delivers events to this window. Disabling it keeps a second
    // click from starting another readout, and reading makes closeEvent refuse to close.
    reading = true;
    setEnabled(false);
    host.setCollectControlsEnabled(false);
    startButton->setText(tr("采集中"));
    progressBar->setValue(0);
    logView->clear();
    firstColumnPending = true;

    const AreaScanSettings settings = host.acquisitionSettings();
    log(tr("光谱仪:") + settings.deviceKey);
    log(tr("积分时间:") + formatMicroseconds(settings.integrationTimeUs));
    log(tr("硬件平均:") + QString::number(settings.averageCount));
    log(tr("像素平滑:") + QString::number(settings.boxcarWidth));

    // A local object: the slot must not return before the thread has ended, which wait() below
    // ensures.
    AreascanThread thread = spectrometers.models().areaScan(settings.deviceKey, int32_t(settings.integrationTimeUs),
                                                             settings.averageCount, settings.boxcarWidth);
    acquisitionOk = true;
    connect(&thread, &AreascanThread::frame, this, &BinningWidget::onFrame, Qt::QueuedConnection);
    connect(&thread, &AreascanThread::CollectError, this, &BinningWidget::onCollectError, Qt::QueuedConnection);
    QEventLoop loop;
    // Connected before the start and queued, so even a thread that ends before loop.exec() leaves
    // its quit waiting for the loop to pick up.
    connect(&thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread.start(QThread::InheritPriority);
    loop.exec();
    thread.wait();
    // Signals the thread queued just before it ended still reach the window before the result.
    QCoreApplication::sendPostedEvents(this);

    if (acquisitionOk) {
        log(tr("生成图像中.."));
        buildSurface();
        progressBar->setValue(100);
        log(tr("采集完成"));
    } else {
        log(tr("采集失败"));
    }
    // Success and failure both come through here, and the early returns leave before anything is
    // disabled, so what was switched off is switched on again.
    startButton->setText(tr("面阵采集"));
    reading = false;
    setEnabled(true);
    host.setCollectControlsEnabled(true);
}

void BinningWidget::buildSurface()
{
    const QVector<QVector<double>> lines = binAreaColumns(columns, lineCount);
    // With no binned lines the plot keeps its last picture.
    if (lines.isEmpty())
        return;
    // The plot compiles its lines into the GL context current at the rebuild: make it its own,
    // not that of another 3-D view the workbench drew last.
    surfacePlot->makeCurrent();
    surfacePlot->setLineCount(lines.size());
    for (int i = 0; i < lines.size(); ++i)
        surfacePlot->setLine(i, wavelengths, lines[i], QString());
    surfacePlot->replot();
}

void BinningWidget::closeEvent(QCloseEvent *event)
{
    if (reading) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
