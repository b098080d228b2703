/*
 * Runs periodic and ultra-fast collection from one page with one shared timer. The store's state
 * decides what a tick does: at BatchIdle it asks the window for one periodic acquisition, at
 * BatchRunning it refreshes the progress, and otherwise it returns the page to idle. A periodic
 * tick stops the timer, so restartPeriodTimer has to arm the next one. An ultra-fast run prepares
 * the axis, allocates the store, asks for a path and starts continuous acquisition. Its frames are
 * written after the end of the run, and releaseRun then brings the store back to idle.
 */
#include "ui/acquisition/PeriodCollectWidget.h"
#include "measurement/SessionSpectrometers.h"
#include "app/FileDialogFolders.h"

#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "ui/widgets/LogWidget.h"
#include "ui/widgets/Prompter.h"
#include "ui/widgets/WrappingGroupBox.h"
#include "app/WorkbenchCodes.h"
#include "ui/widgets/WrappingComboBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <initializer_list>

namespace {
// Local time of day with milliseconds after a third colon, such as 09:05:03:007.
QString clockText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString("hh:mm:ss:zzz");
}
}

PeriodCollectWidget::PeriodCollectWidget(SessionSpectrometers &spectrometers, PeriodCollectHost &window, PeriodDeviceHost &device, QWidget *parent)
    : QWidget(parent), windowHost(window), deviceHost(device),
      spectrometers(spectrometers)
{
    auto *layout = new QVBoxLayout(this);

    periodGroup = new QGroupBox(tr("周期采集参数"), this);
    periodGroup->setCheckable(true);
    periodGroup->setChecked(true);
    auto *periodForm = new QFormLayout(periodGroup);
    intervalEdit = new QLineEdit("5", periodGroup);
    countEdit = new QLineEdit("999999", periodGroup);
    saveModeCombo = new WrappingComboBox(periodGroup);
    // The order matters: startPeriod passes index 0 as false (a file per spectrum) and index 1 as
    // true (one file).
    saveModeCombo->addItems({tr("图谱保存单独文件"), tr("图谱保存一个文件")});
    skipSpin = new QSpinBox(periodGroup);
    skipSpin->setRange(0, 65535);
    skipSpin->setValue(0);
    skipSpin->setToolTip(tr("前几帧数据可能不稳定,此处可以选择不保存"));
    // Hidden and in no form row, but startPeriod still passes its value to the device host.
    skipSpin->hide();
    periodButton = new QPushButton(tr("开始周期采集"), periodGroup);
    periodButton->setEnabled(false);
    periodForm->addRow(tr("间隔时间(s)："), intervalEdit);
    periodForm->addRow(tr("采集次数："), countEdit);
    periodForm->addRow(tr("保存方式："), saveModeCombo);
    periodForm->addRow(periodButton);

    batchGroup = new WrappingGroupBox(tr("超高速连续采集【最多支持30000帧】"), this);
    batchGroup->setCheckable(true);
    batchGroup->setChecked(false);
    auto *batchForm = new QFormLayout(batchGroup);
    totalFramesEdit = new QLineEdit("30000", batchGroup);
    efficiencyUpdateBox = new WrappingComboBox(batchGroup);
    // The store receives the bare index, so the order is part of its meaning: 0 is no update, and
    // index 3 stands for 3 * 500 = 1500 frames.
    efficiencyUpdateBox->addItems({tr("不更新"), tr("每500帧更新一次"), tr("每1000帧更新一次"), tr("每1500帧更新一次"),
                                   tr("每2000帧更新一次")});
    batchButton = new QPushButton(tr("开始超高速连续采集"), batchGroup);
    batchForm->addRow(tr("总计帧数    "), totalFramesEdit);
    batchForm->addRow(tr("显示采集效率"), efficiencyUpdateBox);
    batchForm->addRow(batchButton);

    auto *statusGroup = new QGroupBox(tr("运行状态"), this);
    auto *statusForm = new QFormLayout(statusGroup);
    statusForm->setVerticalSpacing(7);
    savedFramesEdit = new QLineEdit("0", statusGroup);
    savedFramesEdit->setReadOnly(true);
    startTimeEdit = new QLineEdit("-:-:-", statusGroup);
    startTimeEdit->setReadOnly(true);
    lastSaveEdit = new QLineEdit("-:-:-", statusGroup);
    lastSaveEdit->setReadOnly(true);
    elapsedLabel = new QLabel("-", statusGroup);
    statusForm->addRow(tr("当前保存帧数"), savedFramesEdit);
    statusForm->addRow(tr("开始时间"), startTimeEdit);
    statusForm->addRow(tr("末次保存时间"), lastSaveEdit);
    statusForm->addRow(tr("采集耗时:"), elapsedLabel);

    layout->addWidget(periodGroup);
    layout->addWidget(batchGroup);
    layout->addWidget(statusGroup);
    layout->addStretch();

    connect(periodButton, &QPushButton::clicked, this, &PeriodCollectWidget::startPeriod);
    connect(batchButton, &QPushButton::clicked, this, &PeriodCollectWidget::startBatch);
    // An empty selection reports index -1, which is stored as 0, no update.
    connect(efficiencyUpdateBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { store.efficiencyUpdate.store(std::max(index, 0)); });
    // QGroupBox emits clicked for the operator's clicks but not for setChecked, so the two
    // handlers can uncheck each other's group without calling each other back. Both groups may end
    // up unchecked.
    connect(periodGroup, &QGroupBox::clicked, this, &PeriodCollectWidget::periodClick);
    connect(batchGroup, &QGroupBox::clicked, this, &PeriodCollectWidget::batchClick);
}

QString PeriodCollectWidget::savedFramesText() const
{
    return savedFramesEdit->text();
}

void PeriodCollectWidget::showSavedFrames(int count)
{
    savedFramesEdit->setText(QString::number(count));
}

void PeriodCollectWidget::showRunStarted(const QString &clockText)
{
    savedFramesEdit->setText(QStringLiteral("0"));
    startTimeEdit->setText(clockText);
    lastSaveEdit->setText(QStringLiteral("-:-:-"));
}

void PeriodCollectWidget::showSave(int count, const QString &timeText)
{
    savedFramesEdit->setText(QString::number(count));
    lastSaveEdit->setText(timeText);
}

void PeriodCollectWidget::setRunControlsEnabled(bool on)
{
    // The list type is spelled out because the line edits and the button have different pointer
    // types, from which no common element type would be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{intervalEdit, countEdit, periodButton})
        w->setEnabled(on);
}

PeriodCollectWidget::~PeriodCollectWidget() = default;

void PeriodCollectWidget::periodClick(bool on)
{
    if (on)
        batchGroup->setChecked(false);
}

void PeriodCollectWidget::batchClick(bool on)
{
    if (on)
        periodGroup->setChecked(false);
}

void PeriodCollectWidget::enablePeriodStart()
{
    periodButton->setEnabled(true);
}

// Stops at the first condition that fails, after telling the operator which one, so a caller only
// has to return on false.
bool PeriodCollectWidget::checkCollectPreconditions(bool ultraFast)
{
    Prompter *prompter = Prompter::instance();
    if (windowHost.collectState() == COLLECT_CONTINUOUS) {
        prompter->information(this, tr("错误"), tr("正在连续采集光谱，请先停止采集后再进行操作"), QMessageBox::Ok);
        return false;
    }
    if (!LogWidget::isNumeric(deviceHost.laserWavelengthText())) {
        prompter->information(this, tr("参数错误"), tr("激光器波长参数错误"), QMessageBox::Ok);
        return false;
    }
    if (deviceHost.deviceCount() == 0) {
        prompter->information(this, tr("未发现设备"), tr("没有找到合适的光谱仪器设备"), QMessageBox::Ok);
        return false;
    }
    // An ultra-fast run also needs one of the two high-speed trigger modes, which the operator
    // sets in the device settings; the mode is not switched here.
    if (ultraFast) {
        const int mode = deviceHost.acquisitionMode();
        if (mode != TriggerHighSpeed && mode != TriggerHighSpeedExternal) {
            prompter->warning(this, tr("错误"), tr("需要使用高速连续采集模式，请在设备设置中切换"), QMessageBox::Ok);
            return false;
        }
    }
    return true;
}

// ---- periodic collection -------------------------------------------------------------------------

void PeriodCollectWidget::endPeriodRun()
{
    // Reached from a stop press in startPeriod and from timerEvent once the count is done. It
    // undoes what startPeriod set up; the file path and the counter keep their values until the
    // next start sets them.
    windowHost.setPeriodSavePath(QString());
    deviceHost.setPeriodCollecting(false);
    stopTimer();
    periodButton->setText(tr("开始周期采集"));
    intervalEdit->setEnabled(true);
    countEdit->setEnabled(true);
    windowHost.setCollectState(COLLECT_IDLE);
    windowHost.collectFinished();
    collectMode = 0;
}

void PeriodCollectWidget::startPeriod()
{
    if (!checkCollectPreconditions(false))
        return;
    // The same button starts and stops: the device host's flag, not the button's text, tells which
    // one a press means.
    if (deviceHost.periodCollecting()) {
        endPeriodRun();
        return;
    }
    ConfigManager *settings = ConfigManager::getInstance();
    const QString path = Prompter::instance()->getSaveFileName(this, tr("保存文件"), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport),
                                                               "CSV File(*.csv);");
    if (!path.isEmpty()) {
        periodFilePath = path;
        settings->setLastExportPath(path);
    }
    // Cancelling the file dialog leaves before any control or flag has changed.
    if (path.isEmpty())
        return;
    savedFramesEdit->setText("0");
    startTimeEdit->setText(clockText(QDateTime::currentMSecsSinceEpoch()));
    lastSaveEdit->setText("-:-:-");
    elapsedLabel->setText("-");
    intervalEdit->setEnabled(false);
    countEdit->setEnabled(false);
    deviceHost.setPeriodCollecting(true);
    periodButton->setText(tr("停止周期采集"));
    collectMode = COLLECT_PERIODIC;

    // Text that is not a whole number, such as 0.5, reads as 0 and takes the branch below.
    const int seconds = intervalEdit->text().toInt();
    if (seconds < 1)
        return; // started, but no acquisition until the operator stops it
    interval = seconds * 1000;
    deviceHost.resetLiveFilter();
    acquisitionRunning = false;
    targetCount = countEdit->text().toInt();
    periodCounter = 0;
    // The layout is handed over before the timer is armed, so it is in place for the first
    // acquisition.
    deviceHost.setPeriodLayout(saveModeCombo->currentIndex() != 0, skipSpin->value());
    windowHost.setCollectActionsEnabled(false);
    // The first acquisition comes at once instead of after a full interval.
    startTimerMs(1);
}

// Arms the next periodic tick. With an interval of 5 s the wait asked for is 5000 + 50 = 5050 ms;
// an immediate restart uses 1 ms.
void PeriodCollectWidget::restartPeriodTimer(bool immediate)
{
    startTimerMs(immediate ? 1 : FixedWaits::ms(interval + 50));
}

// Replaces the running timer, so timerId names the only one in use. The floor of 1 ms matters
// because a Qt timer of 0 ms fires on every pass of the event loop.
void PeriodCollectWidget::startTimerMs(int ms)
{
    stopTimer();
    timerId = startTimer(std::max(ms, 1));
}

// An id of 0 means no timer, so calling this again is harmless; several paths stop a timer that
// may already be gone.
void PeriodCollectWidget::stopTimer()
{
    if (timerId != 0)
        killTimer(timerId);
    timerId = 0;
}

void PeriodCollectWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId) {
        QWidget::timerEvent(event);
        return;
    }
    const int state = store.state.load();
    if (state == BatchIdle) {
        // Stopped before periodCollect, so that a timer armed during that call is not killed
        // afterwards.
        stopTimer();
        // While the device host still has frames to skip, the tick acquires without counting.
        if (deviceHost.periodSkipCount() < 1)
            ++periodCounter;
        // The counter is raised before this test: with a target of 3, counted ticks 1 to 3 acquire
        // and the fourth ends the run.
        if (periodCounter > targetCount) {
            // The run is ended before the message, so the page is already idle while the operator
            // reads it.
            endPeriodRun();
            Prompter::instance()->information(this, tr("信息"), tr("周期采集完成"), QMessageBox::Ok);
            return;
        }
        savedFramesEdit->setText(QString::number(periodCounter));
        lastSaveEdit->setText(clockText(QDateTime::currentMSecsSinceEpoch()));
        windowHost.periodCollect(periodFilePath, collectMode);
        return;
    }
    // Unlike a periodic tick, this one leaves the timer running and only shows progress until the
    // last frame is in.
    if (state == BatchRunning) {
        savedFramesEdit->setText(QString::number(store.frameIndex.load()));
        // startBatch sets the flag for the length of the run, so the time of the last save is left
        // to superSpeedFinish.
        if (!acquisitionRunning)
            lastSaveEdit->setText(clockText(QDateTime::currentMSecsSinceEpoch()));
        if (store.frameIndex.load() >= store.frameCount.load()) {
            batchButton->setText(tr("开始超高速连续采集"));
            // Only the display ends here. The state stays BatchRunning until the frames are
            // written or given up and releaseRun sets it to idle.
            stopTimer();
        }
        return;
    }
    // Neither idle nor running, as after a stop press set BatchEnded: this last tick gives the
    // window its idle state back.
    stopTimer();
    batchButton->setText(tr("开始超高速连续采集"));
    periodButton->setText(tr("开始周期采集"));
    windowHost.setCollectState(COLLECT_IDLE);
    windowHost.collectFinished();
}

// ---- ultra-fast collection --------------------------------------------------------------------------

int PeriodCollectWidget::prepareSuperSpeedAxis()
{
    // For another source kind the count of 0 makes allocateSuperSpeedBuffers return false, so no
    // run starts.
    if (deviceHost.sourceKind() != 1) {
        windowHost.showTip(tr("未知的光谱仪类型"), 300);
        return 0;
    }
    const QString key = deviceHost.selectedDeviceKey();
    const int pixels = spectrometers.pixelCount(key);
    wavelengths.clear();
    spectrometers.wavelengths(key, wavelengths);
    xLabels.clear();
    const int type = ConfigManager::getInstance()->getXAxisType();
    if (type == 1) {
        for (double w : wavelengths)
            xLabels << QString::number(w, 'g', 6);
        xCaption = tr("波长");
    } else if (type == 3) {
        // Wavenumber in cm⁻¹ from a wavelength in nm: 500 nm gives 1e7 / 500 = 20000.
        for (double w : wavelengths)
            xLabels << QString::number(1e7 / w, 'g', 6);
        xCaption = tr("波数");
    } else {
        for (int i = 0; i < pixels; ++i)
            xLabels << QString::number(i);
        xCaption = tr("像素");
    }
    store.pixelCount.store(std::max(pixels, 0));
    return std::max(pixels, 0);
}

bool PeriodCollectWidget::allocateSuperSpeedBuffers()
{
    // Reads the count prepareSuperSpeedAxis stored, so the axis has to be prepared first.
    const int pixels = store.pixelCount.load();
    if (pixels <= 0)
        return false;
    const int frames = totalFramesEdit->text().toInt(nullptr, 10);
    Prompter *prompter = Prompter::instance();
    // The store decides whether the frame count is acceptable; too many frames and too little
    // memory are each told to the operator, while a request for nothing ends without a message.
    switch (store.allocate(frames, pixels)) {
    case SuperSpeedStore::Allocated:
        return true;
    case SuperSpeedStore::TooManyFrames:
        prompter->information(this, tr("错误"), tr("最大数量为30000帧"), QMessageBox::Ok);
        return false;
    case SuperSpeedStore::NoMemory:
        prompter->information(this, tr("错误"), tr("没有足够的内存"), QMessageBox::Ok);
        return false;
    case SuperSpeedStore::NothingToAllocate:
        break;
    }
    return false;
}

void PeriodCollectWidget::startBatch()
{
    // Any state but idle makes the press a stop. This holds until releaseRun, so a press after
    // BatchEnded comes here again.
    if (store.state.load() != BatchIdle) {
        collectMode = 0;
        store.state.store(BatchEnded);
        batchButton->setText(tr("开始超高速连续采集"));
        savedFramesEdit->setText(QString::number(store.frameIndex.load()));
        // The buffers are read only once the acquisition thread has reported the end of its run.
        if (finishReported) {
            writeSuperSpeedFile();
            return;
        }
        // Set before asking whether the acquisition is active, so that superSpeedFinish finds the
        // request whenever the report arrives.
        writeWhenFinished = true;
        if (deviceHost.acquisitionActive())
            return;
        // A thread that has ended has queued its start and end reports here already.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        // superSpeedFinish clears the flag when it writes the file, so a flag still set shows that
        // the delivery above brought no end report.
        if (writeWhenFinished) {
            // No report is coming (the run never started).
            writeWhenFinished = false;
            writeSuperSpeedFile();
        }
        return;
    }
    if (!checkCollectPreconditions(true))
        return;
    store.release();
    xLabels.clear();
    store.pixelCount.store(prepareSuperSpeedAxis());
    // Memory is claimed before the file dialog, so the operator does not choose a path for a run
    // that cannot be held; cancelling the dialog gives the buffers back.
    if (!allocateSuperSpeedBuffers())
        return;
    ConfigManager *settings = ConfigManager::getInstance();
    const QString path = Prompter::instance()->getSaveFileName(this, tr("保存文件"), FileDialogFolders::startFolder(FileDialogFolders::Kind::SpectraExport),
                                                               "CSV File(*.csv);");
    if (path.isEmpty()) {
        store.release();
        return;
    }
    store.frameIndex.store(0);
    batchFilePath = path;
    settings->setLastExportPath(path);
    acquisitionRunning = true;
    batchButton->setText(tr("停止超高速连续采集"));
    savedFramesEdit->setText("0");
    elapsedLabel->setText("-");
    lastSaveEdit->setText("-:-:-");
    interval = 2000;
    started = false;
    finishReported = false;
    writeWhenFinished = false;
    // The state and the report flags are set before the timer and the acquisition start. A tick at
    // BatchIdle would be taken for a periodic one, and a flag reset later could wipe out a report.
    store.state.store(BatchRunning);
    startTimerMs(FixedWaits::ms(2050));
    windowHost.continueCollect();
    collectMode = COLLECT_PERIODIC;
}

// Marks the run as really begun, which writeSuperSpeedFile requires, and takes the time from which
// superSpeedFinish measures.
void PeriodCollectWidget::superSpeedStart()
{
    started = true;
    startMs = QDateTime::currentMSecsSinceEpoch();
    startTimeEdit->setText(clockText(startMs));
}

void PeriodCollectWidget::superSpeedFinish(qint64 endMs)
{
    finishMs = endMs;
    finishReported = true;
    savedFramesEdit->setText(QString::number(store.frameIndex.load()));
    lastSaveEdit->setText(clockText(finishMs));
    // Elapsed time is the reported end minus the start noted in superSpeedStart: 4500 - 1000 gives
    // 3500 ms.
    elapsedLabel->setText(QString("%1 ms").arg(finishMs - startMs));
    if (!started)
        store.state.store(BatchEnded);
    if (writeWhenFinished) {
        // Cleared before writing so that startBatch, if it is delivering this call, does not write
        // the file a second time.
        writeWhenFinished = false;
        writeSuperSpeedFile();
    }
}

void PeriodCollectWidget::saveHightCollectData()
{
    batchButton->setText(tr("开始超高速连续采集"));
    // Only a full run is written from here. One stopped early, say at 1200 of 30000 frames, is
    // written through the stop press.
    if (store.hasBuffers() && store.frameIndex.load() >= store.frameCount.load())
        writeSuperSpeedFile();
}

// Makes startBatch accept a new run. The frame index is not touched here; writeSuperSpeedFile
// resets it after this call.
void PeriodCollectWidget::releaseRun()
{
    store.release();
    store.state.store(BatchIdle);
    // Back at idle no tick of this run may come: it would take the periodic branch.
    stopTimer();
}

bool PeriodCollectWidget::writeSuperSpeedFile()
{
    acquisitionRunning = false;
    deviceHost.setIntegrationControlsEnabled(true);
    Prompter *prompter = Prompter::instance();
    if (!batchFilePath.isEmpty()) {
        // A file needs allocated frames and a reported start; without them the operator is asked
        // nothing and nothing is written.
        if (store.frameCount.load() == 0 || !store.hasBuffers() || !started)
            return false;
        prompter->information(this, tr("信息"), tr("保存最多需要3分钟时间，请耐心等待\n\n点击确认开始保存"),
                              QMessageBox::Ok);
        // A run stopped at frame 1200 of 30000 writes 1200 frames, and an index beyond the
        // allocation is capped at the frame count.
        const int frames = std::min(store.frameIndex.load(), store.frameCount.load());
        for (;;) {
            QString error;
            const bool written = SuperSpeedFile::write(
                batchFilePath, xCaption, xLabels, store, frames, frameNumbersPresent,
                [this](int i, int n) {
                    // Shown with 0 ms so that the progress stays until the next message replaces
                    // it.
                    windowHost.showStatus(QString("%1:[%2/%3]").arg(tr("批量数据保存中")).arg(i).arg(n), 0);
                },
                &error);
            if (written)
                break;
            // The frames stay until they are written or the operator gives them up.
            prompter->critical(this, tr("开始超高速连续采集"), tr("保存失败: %1").arg(error), QMessageBox::Ok);
            // Offers the path that failed as the starting point. A new choice goes round the loop
            // again; cancelling drops the frames for good.
            const QString again = prompter->getSaveFileName(this, tr("保存文件"), batchFilePath, "CSV File(*.csv);");
            if (again.isEmpty()) {
                releaseRun();
                store.frameIndex.store(0);
                return false;
            }
            batchFilePath = again;
        }
    }
    // The buffers are freed and the timer stopped before the closing messages, as the data is on
    // disk by then.
    releaseRun();
    windowHost.showStatus(tr("保存完毕"), 2000);
    prompter->information(this, tr("信息"), tr("保存完毕"), QMessageBox::Ok);
    store.frameIndex.store(0);
    return true;
}
