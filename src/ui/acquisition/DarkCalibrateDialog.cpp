/*
 * Measures dark spectra over a range of integration times and either writes the result to the
 * calibration file or puts the stored dark model back. okFunc does this in one call: it checks the
 * state and the inputs, starts a DarkCalibrateThread and waits in a local event loop, so the
 * dialog stays responsive while okFunc is still on the stack. A set worker marks a sweep under
 * way, and okFunc, reject and closeEvent test it. Closing the window sets stopFlag to end the
 * sweep early. sendDarkModelToDevice is a separate step that works on the sweep results held in
 * darkSweepResults().
 */
#include "ui/acquisition/DarkCalibrateDialog.h"
#include "measurement/SessionSpectrometers.h"

#include "app/ConfigManager.h"
#include "acquisition/DarkCalibrateThread.h"
#include "acquisition/DarkCalibrationFile.h"
#include "acquisition/DarkCalibrationHost.h"
#include "acquisition/DarkParameterTransfer.h"
#include "acquisition/DarkSweepResults.h"
#include "ui/widgets/Prompter.h"
#include "app/WorkbenchCodes.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
// The device takes integration times in 32-bit microseconds.
constexpr double kLongestTimeMs = double(std::numeric_limits<uint32_t>::max()) / 1000.0;
}

DarkCalibrateDialog::DarkCalibrateDialog(SessionSpectrometers &spectrometers, DarkCalibrationHost &host, QWidget *parent)
    : QDialog(parent), host(host),
      spectrometers(spectrometers)
{
    setWindowTitle(tr("暗光谱校正"));
    minimumEdit = new QLineEdit("10", this);
    maximumEdit = new QLineEdit("5000", this);
    stepsEdit = new QLineEdit("16", this);
    framesEdit = new QLineEdit("3", this);
    okButton = new QPushButton(tr("确定"), this);
    cancelButton = new QPushButton(tr("取消"), this);
    progressBar = new QProgressBar(this);
    QSizePolicy keepPlace = progressBar->sizePolicy();
    // Reserves the bar's space while it is hidden, so the layout does not jump when a sweep shows
    // it.
    keepPlace.setRetainSizeWhenHidden(true);
    progressBar->setSizePolicy(keepPlace);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->hide();

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("最小积分时间(ms): "), this), 0, 0);
    grid->addWidget(minimumEdit, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("最大积分时间(ms): "), this), 1, 0);
    grid->addWidget(maximumEdit, 1, 1, 1, 2);
    grid->addWidget(new QLabel(tr("采集帧数: "), this), 2, 0);
    grid->addWidget(stepsEdit, 2, 1, 1, 2);
    grid->addWidget(new QLabel(tr("平均次数: "), this), 3, 0);
    grid->addWidget(framesEdit, 3, 1, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(60);
    buttons->setContentsMargins(0, 20, 0, 0);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);
    outer->addLayout(grid);
    outer->addWidget(progressBar);
    outer->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &DarkCalibrateDialog::okFunc);
    connect(cancelButton, &QPushButton::clicked, this, &DarkCalibrateDialog::cancelFunc);
}

DarkCalibrateDialog::~DarkCalibrateDialog()
{
    if (worker) {
        // The flag comes first, or wait() would last for the rest of the sweep. The thread must
        // have ended before the dialog it signals is gone.
        worker->stopFlag.store(true);
        worker->wait();
    }
}

bool DarkCalibrateDialog::isSweeping() const
{
    return !worker.isNull();
}

DarkCalibrateThread *DarkCalibrateDialog::sweepWorker() const
{
    return worker.data();
}

// Returns an empty string for usable inputs and the rule text otherwise. The outputs are written
// even when the inputs are refused, so the caller has to test the result before using them.
QString DarkCalibrateDialog::checkInputs(double *minimum, double *maximum, int *steps, int *frames) const
{
    bool minOk = false, maxOk = false, stepsOk = false;
    *minimum = minimumEdit->text().toDouble(&minOk);
    *maximum = maximumEdit->text().toDouble(&maxOk);
    *steps = stepsEdit->text().toInt(&stepsOk, 10);
    bool framesOk = false;
    *frames = framesEdit->text().toInt(&framesOk, 10);
    if (!framesOk)
        *frames = 0;  // runs as one frame

    const QString rule = tr("最小、最大积分时间须为数字，且 0 < 最小积分时间 < 最大积分时间 ≤ %1 ms；"
                            "采集帧数须为不小于 2 的整数，且各步积分时间至少有两个不同的值。")
                             .arg(kLongestTimeMs, 0, 'f', 0);
    if (!minOk || !maxOk || !std::isfinite(*minimum) || !std::isfinite(*maximum) || *minimum <= 0
        || *maximum <= *minimum || *maximum > kLongestTimeMs || !stepsOk || *steps < 2)
        return rule;
    // Valid limits alone do not guarantee different step times, so the real steps are computed and
    // compared. One time that differs from the first is enough; with equal times no slope over
    // time could be fitted.
    const QVector<double> times = DarkCalibrateThread::stepTimes(*minimum, *maximum, *steps);
    for (double t : times)
        if (t != times.first())
            return QString();
    return rule;
}

// Covers Cancel too, so during a sweep closing the window is the way left to stop it.
void DarkCalibrateDialog::setControlsEnabled(bool on)
{
    for (QWidget *w : { static_cast<QWidget *>(minimumEdit), static_cast<QWidget *>(maximumEdit),
                        static_cast<QWidget *>(stepsEdit), static_cast<QWidget *>(framesEdit),
                        static_cast<QWidget *>(okButton), static_cast<QWidget *>(cancelButton) })
        w->setEnabled(on);
}

void DarkCalibrateDialog::okFunc()
{
    // The event loop below can deliver another call while the first one is still waiting.
    if (worker)
        return;
    Prompter *prompter = Prompter::instance();
    if (host.collectState() != COLLECT_IDLE) {
        prompter->information(this, tr("错误"), tr("请先停止测量"));
        return;
    }
    // Kept for the whole call, so the device that is swept is also the one whose model is cleared
    // and restored after a failure.
    const QString key = host.selectedDeviceKey();
    if (ConfigManager::getInstance()->getOpAutobasing(key) == 1) {
        prompter->information(this, tr("错误"),
                              tr("当前模式为硬件去暗噪模式，无法进行校准，需要再高级设置中设置为软件去暗噪！！！"));
        return;
    }
    double minimum = 0, maximum = 0;
    int steps = 0, frames = 0;
    const QString problem = checkInputs(&minimum, &maximum, &steps, &frames);
    if (!problem.isEmpty()) {
        prompter->information(this, tr("错误"), problem);
        return;
    }

    progressBar->show();
    setControlsEnabled(false);

    worker = new DarkCalibrateThread(minimum, maximum, steps, frames);
    worker->setDevice(key, host.displayedIntegrationTimeUs());
    QEventLoop loop;
    // Connected before start(), so that even a very short sweep cannot finish unnoticed.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    connect(worker, &DarkCalibrateThread::updateprogress, this, &DarkCalibrateDialog::updateprogress);
    worker->start(QThread::InheritPriority);
    emit sweepStarted();
    // A receiver of sweepStarted may have run events and already delivered the finish. quit() has
    // no effect on a loop that is not running, so exec() would then wait forever.
    if (!worker->isFinished())
        loop.exec();
    // finished is emitted by the thread shortly before it ends; only after wait() may its outcome
    // be read and the object be deleted.
    worker->wait();
    // A close during the sweep's last moments still counts as a stop.
    const DarkCalibrateThread::Outcome outcome =
        worker->stopFlag.load() ? DarkCalibrateThread::Stopped : worker->outcome();

    switch (outcome) {
    // The only outcome that writes the file. A failed write is reported with path and reason, and
    // the dialog still closes.
    case DarkCalibrateThread::Completed: {
        QString why;
        if (writeDarkCalibrationFile(&why)) {
            prompter->information(this, tr("确定"), tr("暗光谱校准完成。"));
        } else {
            const QString path = ConfigManager::getInstance()->getDeviceDir(QString()) + "/newdark.txt";
            prompter->warning(this, tr("暗光谱校正"),
                              tr("暗光谱校准结果无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), why));
        }
        break;
    }
    case DarkCalibrateThread::ReadFailed:
        restoreStoredModel(key);
        prompter->warning(this, tr("暗光谱校正"), tr("读取暗光谱失败，暗光谱校准已中止。"));
        break;
    case DarkCalibrateThread::FitNotFinite:
        restoreStoredModel(key);
        prompter->warning(this, tr("暗光谱校正"), tr("暗光谱拟合结果无效，校准结果未保存。"));
        break;
    // A stopped sweep ends here: the user asked for it, so the stored model returns without a
    // message.
    default:
        restoreStoredModel(key);
        break;
    }

    delete worker.data();
    accept();
}

// Clears the model first, so each early return leaves the device without one. The stored model
// comes back only if the dark correction switch is on, the file exists, it matches the selected
// device and it can be loaded.
void DarkCalibrateDialog::restoreStoredModel(const QString &key)
{
    spectrometers.writes().clearDarkModel(key);
    if (!ConfigManager::getInstance()->getSwitchAutobasing(key))
        return;
    if (!QFileInfo(darkCalibrationPath(QString())).isFile() || !host.darkFileMatchesSelectedDevice())
        return;
    int count = 0;
    QVector<double> slope, offset, r2, factor;
    // The loader also fills count, r2 and factor, but the model needs only slope and offset.
    if (loadDarkCalibrationFile(key, count, slope, offset, r2, factor))
        spectrometers.writes().setDarkModel(key, slope, offset);
}

void DarkCalibrateDialog::cancelFunc()
{
    reject();
}

// Ignores Cancel and Escape while the thread runs. It tests isRunning() and not just worker,
// because closeEvent gets here with a worker that is still set but has ended.
void DarkCalibrateDialog::reject()
{
    if (worker && worker->isRunning())
        return;
    QDialog::reject();
}

void DarkCalibrateDialog::updateprogress(int percent)
{
    progressBar->setValue(percent);
}

void DarkCalibrateDialog::closeEvent(QCloseEvent *event)
{
    if (worker) {
        worker->stopFlag.store(true);
        // Blocks until the thread has seen the flag. QDialog::closeEvent then calls reject(),
        // which would refuse while the thread was running. okFunc continues once its loop quits,
        // and takes the stopped path because the flag is set.
        worker->wait();
    }
    QDialog::closeEvent(event);
}

// Sends the sweep's parameters as floats and returns true only if they were written; other
// outcomes differ just in the message shown.
bool DarkCalibrateDialog::sendDarkModelToDevice()
{
    const QVector<double> &parameters = darkSweepResults().deviceParameters;
    QVector<float> values;
    values.reserve(parameters.size());
    for (double v : parameters)
        values.append(float(v));
    // The count passed is a third of the number of values, as three belong to each counted entry:
    // 6144 values give 2048.
    const DarkParameterWrite outcome =
        writeDarkParametersToDevice(host.selectedDeviceKey(), values.constData(), values.size() / 3);
    const DarkParameterMessage message = darkParameterWriteMessage(outcome);
    // An empty text means there is nothing to tell the user, but the result is still returned.
    if (!message.text.isEmpty()) {
        if (message.warning)
            Prompter::instance()->warning(this, message.title, message.text);
        else
            Prompter::instance()->information(this, message.title, message.text);
    }
    return outcome == DarkParameterWrite::Written;
}
