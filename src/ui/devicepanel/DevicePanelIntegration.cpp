// The device panel's acquisition settings besides light and triggers: averaging, pixel smoothing,
// segmented and automatic integration, the continuous interval, the dark-baseline and linearity
// corrections, the frame counter, the serial spectrometer, the synchronisation mode, the stored
// settings of a device list and the panel's part of a running-mode switch.
#include "ui/devicepanel/DevicePanel.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "app/MicrosecondsText.h"
#include "acquisition/DarkCalibrationFile.h"
#include "measurement/DeviceSession.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/Prompter.h"
#include "devices/spectrometer/SPECTROMETER_DEVICE_INFO.h"
#include "app/WorkbenchCodes.h"

#include <QCheckBox>
#include <QDebug>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace {
// The serial spectrometer's line speed.
constexpr int SerialSpectrometerBaud = 115200;
// The serial spectrometer's information item.
constexpr int SerialInformationBytes = 20;

int clampedSliceUs(quint64 ms)
{
    return int(std::min<quint64>(ms * 1000, quint64(std::numeric_limits<int>::max())));
}

// The spectrometers that have no dark baseline or linearity of their own.
bool unsupportedForCorrections(const QString &name)
{
    return name.startsWith(QLatin1String("COM")) || isSerialSpectrometerEntry(name)
           || name == QLatin1String("Simulated Spectrometer");
}
} // namespace

QString DevicePanel::deviceSettingsName(bool caseInsensitive) const
{
    const QString text = spectrometerUi.deviceCombo->currentText();
    return isSerialSpectrometerEntry(text, caseInsensitive) ? QString() : text;
}

// ---- averaging and smoothing ----------------------------------------------------------------

void DevicePanel::setAverage()
{
    const QObject *from = sender();
    ConfigManager *store = ConfigManager::getInstance();
    if (from == hiddenUi.softAverageSpin) {
        timingState.softAverageCount = hiddenUi.softAverageSpin->value();
        store->setAvgCount(timingState.softAverageCount, deviceSettingsName());
    } else if (from == spectrometerUi.hardAverageSpin) {
        timingState.hardAverageCount = spectrometerUi.hardAverageSpin->value();
        deviceSession->threadSettings().setHardAverage(timingState.hardAverageCount);
        store->setAvgCountHard(timingState.hardAverageCount, deviceSettingsName());
    }
}

void DevicePanel::setBoxcar()
{
    const int width = spectrometerUi.boxcarSpin->value();
    deviceSession->threadSettings().setBoxcar(width);
    ConfigManager::getInstance()->setBoxcar(width, deviceSettingsName());
}

void DevicePanel::averageModeChange(int) {}

void DevicePanel::setIntegrationControlsEnabled(bool on)
{
    spectrometerUi.integrationSpin->setEnabled(on);
    spectrometerUi.integrationUnitCombo->setEnabled(on);
}

// ---- segmented and automatic integration ----------------------------------------------------

void DevicePanel::onSubsectionIntegralStateChanged(int checked)
{
    const QObject *from = sender();
    int requested = SegmentalDisabled;
    if (checked) {
        spectrometerUi.autoIntegrationCheck->setChecked(false);
        if (from == spectrometerUi.hardSubsectionCheck) {
            requested = SegmentalHard;
            spectrometerUi.subsectionIntegralCheck->setChecked(false);
        } else {
            requested = SegmentalSoft;
            spectrometerUi.hardSubsectionCheck->setChecked(false);
        }
    }
    ConfigManager *store = ConfigManager::getInstance();
    // The time in force with the new mode, through the device session: a refusal is told and the
    // boxes go back to the mode in force; only a mode the device took is stored.
    const DeviceAnswer answer = deviceSession->integration().setIntegrationTime(
        integrationTimeInForceUs(), short(requested), clampedSliceUs(store->getMaximumTimeSlice(QString())));
    if (answer.isRefused() || answer.segmentedRefused()) {
        showSegmentedInForce();
        return;
    }
    store->setSubsectionIntegralState(deviceSession->integration().segmentalMode(), QString());
    spectrometerUi.exposureSpin->setEnabled(deviceSession->integration().segmentalMode() != SegmentalDisabled);
}

void DevicePanel::showSegmentedInForce()
{
    ConfigManager *store = ConfigManager::getInstance();
    const int segmental = deviceSession->integration().segmentalMode();
    spectrometerUi.hardSubsectionCheck->setChecked(segmental == SegmentalHard);
    spectrometerUi.subsectionIntegralCheck->setChecked(segmental == SegmentalSoft);
    spectrometerUi.exposureSpin->setEnabled(segmental != SegmentalDisabled);
    store->setSubsectionIntegralState(segmental, QString());
    // No slice taken yet: the stored one, which a refused slice never replaced.
    const int sliceUs = deviceSession->integration().sliceUs();
    const unsigned sliceMs = sliceUs > 0 ? unsigned(sliceUs / 1000) : store->getMaximumTimeSlice(QString());
    {
        const QSignalBlocker blocker(spectrometerUi.exposureSpin);
        spectrometerUi.exposureSpin->setValue(int(std::min<unsigned>(sliceMs, unsigned(std::numeric_limits<int>::max()))));
    }
    spectrometerUi.exposureSpin->setToolTip(formatMicroseconds(qint64(spectrometerUi.exposureSpin->value()) * 1000));
    store->setMaximumTimeSlice(unsigned(spectrometerUi.exposureSpin->value()), QString());
}

void DevicePanel::onSubsectionIntegralCheckBoxStateChanged(int state)
{
    const bool open = state == Qt::Checked;
    if (hosts.remote->clientConnected())
        hosts.remote->sendSubsectionIntegral(open, uint(spectrometerUi.exposureSpin->value()));
    spectrometerUi.exposureSpin->setEnabled(open);
    ConfigManager::getInstance()->setSubsectionIntegralState(open ? 1 : 0, QString());
}

void DevicePanel::onSubsectionIntegralMaxSliceValueChanged(int ms)
{
    const bool open = spectrometerUi.subsectionIntegralCheck->isChecked();
    if (hosts.remote->clientConnected())
        hosts.remote->sendSubsectionIntegral(open, uint(std::max(0, ms)));
    ConfigManager *store = ConfigManager::getInstance();
    store->setMaximumTimeSlice(unsigned(std::max(0, ms)), QString());
    deviceSession->integration().setIntegrationTime(integrationTimeInForceUs(), short(deviceSession->integration().segmentalMode()),
                                      clampedSliceUs(quint64(std::max(0, ms))));
}

namespace {
void storeAutoIntegration(DevicePanel &panel, bool on, int target)
{
    const unsigned value = unsigned(std::max(0, target));
    ConfigManager::getInstance()->setAutoIntegralTime(on, value);
    panel.session().threadSettings().setAutoIntegration(on, value);
}
} // namespace

// ---- corrections ----------------------------------------------------------------------------

void DevicePanel::onAutodarkingStateChanged(bool on)
{
    const QString name = spectrometerUi.deviceCombo->currentText();
    Prompter *prompter = Prompter::instance();
    if (name.isEmpty()) {
        prompter->warning(this, tr("错误"), tr("没有设备"), QMessageBox::Ok);
        spectrometerUi.autoDarkCheck->setChecked(false);
        return;
    }
    if (unsupportedForCorrections(name)) {
        prompter->warning(this, tr("错误"), tr("设备不支持暗光谱基线性校准"), QMessageBox::Ok);
        spectrometerUi.autoDarkCheck->setChecked(false);
        return;
    }
    SessionSpectrometers &devices = deviceSession->spectrometers();
    ConfigManager *store = ConfigManager::getInstance();
    devices.setAutoDarkSubtraction(name, on ? 2 : 0);
    if (on) {
        QString problem;
        if (!QFileInfo::exists(darkCalibrationPath(QString()))) {
            problem = tr("请先进行暗光谱校正。");
        } else if (readDarkCalibrationPixelCount() != devices.pixelCount(name)
                   || readDarkCalibrationPixelCount() < 1) {
            problem = tr("校正文件与当前光谱仪不匹配, 请重新进行暗光谱校正。");
        } else {
            int pixels = 0;
            QVector<double> slope, offset, rSquared, factor;
            // A file that is not read whole gives no dark model: the correction stays off rather
            // than on with nothing to subtract.
            if (!loadDarkCalibrationFile(QString(), pixels, slope, offset, rSquared, factor)
                || devices.setDarkModel(name, slope, offset).kind != DeviceAnswer::Accepted)
                problem = tr("校正文件读取失败, 请重新进行暗光谱校正。");
        }
        if (problem.isEmpty()) {
            store->setSwitchAutobasing(true, QString());
            spectrometerUi.autoDarkCheck->setChecked(true);
            return;
        }
        prompter->warning(this, tr("问题"), problem, QMessageBox::Ok);
        devices.setAutoDarkSubtraction(name, 0);
    }
    store->setSwitchAutobasing(false, QString());
    devices.clearDarkModel(name);
    spectrometerUi.autoDarkCheck->setChecked(false);
}

void DevicePanel::onLinearityCorrectionStateChanged(bool on)
{
    const QString name = spectrometerUi.deviceCombo->currentText();
    SessionSpectrometers &devices = deviceSession->spectrometers();
    ConfigManager *store = ConfigManager::getInstance();
    devices.setNonlinearCorrection(name, false);
    if (!on) {
        deviceSession->threadSettings().setLinearityCorrection({}, false);
        store->setIntensityCalibration(false, QString());
        return;
    }
    Prompter *prompter = Prompter::instance();
    if (name.isEmpty()) {
        prompter->warning(this, tr("错误"), tr("没有设备"), QMessageBox::Ok);
        spectrometerUi.linearityCheck->setChecked(false);
        return;
    }
    if (unsupportedForCorrections(name)) {
        prompter->warning(this, tr("错误"), tr("设备不支持线性校准"), QMessageBox::Ok);
        spectrometerUi.linearityCheck->setChecked(false);
        return;
    }
    const int pixels = std::max(0, devices.pixelCount(name));
    QVector<QVector<double>> table;
    int ignored = 0;
    const QString path = store->getDeviceDir(QString()) + "/IntensityCalibration.txt";
    if (readIntensityCalibration(path, pixels, &table, &ignored)) {
        if (ignored > 0)
            qDebug().noquote() << QString("IntensityCalibration.txt: %1 lines beyond %2 pixels ignored")
                                      .arg(ignored)
                                      .arg(pixels);
        deviceSession->threadSettings().setLinearityCorrection(table, true);
        store->setIntensityCalibration(true, QString());
        return;
    }
    deviceSession->threadSettings().setLinearityCoefficients(QVector<QVector<double>>(pixels));
    if (devices.setNonlinearCorrection(name, true).kind == DeviceAnswer::Accepted) {
        // The device holds its own coefficients.
        store->setIntensityCalibration(true, QString());
        return;
    }
    prompter->warning(this, tr("错误"), tr("未找到线性校准数据"), QMessageBox::Ok);
    store->setIntensityCalibration(false, QString());
    spectrometerUi.linearityCheck->setChecked(false);
}

// ---- serial spectrometer, synchronisation, stored settings -----------------------------------

QString DevicePanel::serialConnectFunc()
{
    const int row = spectrometerUi.deviceCombo->currentIndex();
    if (scanState.serialSpectrometerOpen) {
        deviceSession->spectrometers().closeSerial();
        // The entry goes back to its port's name, kept whole (device paths are longer than "COMn").
        if (row >= 0)
            spectrometerUi.deviceCombo->setItemText(row, scanState.serialSpectrometerPort.isEmpty() ? serialEntryPort(spectrometerUi.deviceCombo->itemText(row))
                                                                            : scanState.serialSpectrometerPort);
        hosts.chrome->setSerialActionText(tr("打开串口光谱仪"));
        scanState.serialSpectrometerOpen = false;
        scanState.serialSpectrometerPort.clear();
        deviceSession->setSerialConnected(false);
        return tr("串口光谱仪已关闭");
    }
    const QString entry = spectrometerUi.deviceCombo->currentText();
    if (row < 0 || !isSerialSpectrometerEntry(entry)) {
        // Left silent, the operator could not tell a missing port from a wrong selection.
        int ports = 0;
        for (int i = 0; i < spectrometerUi.deviceCombo->count(); ++i)
            ports += isSerialSpectrometerEntry(spectrometerUi.deviceCombo->itemText(i)) ? 1 : 0;
        if (ports == 0)
            return tr("没有找到串口光谱仪");
        return tr("找到%1个串口，请在设备列表中选择串口光谱仪").arg(ports);
    }
    const QString port = serialEntryPort(entry);
    if (!deviceSession->spectrometers().openSerial(port, SerialSpectrometerBaud)) {
        Prompter::instance()->information(this, tr("错误"), tr("串口光谱仪打开失败，请检查串口"), QMessageBox::Ok);
        return tr("串口光谱仪打开失败，请检查串口");
    }
    hosts.chrome->setSerialActionText(tr("关闭串口光谱仪"));
    deviceSession->setSourceKind(CollectThread::SourceSerial);
    scanState.serialSpectrometerOpen = true;
    scanState.serialSpectrometerPort = port;
    deviceSession->setSerialConnected(true);
    char information[SerialInformationBytes] = {};
    deviceSession->spectrometers().serialInformation(information, SerialInformationBytes);
    spectrometerUi.deviceCombo->setItemText(row, serialEntryText(port, QByteArray(information, SerialInformationBytes)));
    return tr("串口光谱仪已打开：%1").arg(spectrometerUi.deviceCombo->itemText(row));
}

bool DevicePanel::setSyncMode(int mode)
{
    return !deviceSession->setSyncMode(mode).isRefused();
}

void DevicePanel::applyStoredDeviceSettings(QStringList keys)
{
    ConfigManager *store = ConfigManager::getInstance();
    // From the last key to the first, so the first key's values stay in force.
    for (int i = keys.size() - 1; i >= 0; --i) {
        const QString &key = keys.at(i);
        deviceSession->selectDevice(i, key);
        store->setCurrentDevice(key);
        takeIntegrationTime(store->getUsIntegration(QString()), true);
        // Each device gets its own values; the boxes' slots would store them again under the
        // selected spectrometer's name, over that device's own values.
        const int soft = store->getAvgCount(QString());
        const int hard = store->getAvgCountHard(QString());
        const int boxcar = store->getBoxcar(QString());
        {
            const QSignalBlocker softBlocker(hiddenUi.softAverageSpin);
            const QSignalBlocker hardBlocker(spectrometerUi.hardAverageSpin);
            const QSignalBlocker boxcarBlocker(spectrometerUi.boxcarSpin);
            hiddenUi.softAverageSpin->setValue(soft);
            spectrometerUi.hardAverageSpin->setValue(hard);
            spectrometerUi.boxcarSpin->setValue(boxcar);
        }
        timingState.softAverageCount = hiddenUi.softAverageSpin->value();
        timingState.hardAverageCount = spectrometerUi.hardAverageSpin->value();
        deviceSession->threadSettings().setAveraging(timingState.softAverageCount, timingState.hardAverageCount, spectrometerUi.boxcarSpin->value());
    }
    // The averaging box changed without its signal.
    updateFrameSettings();
}

// ---- running mode --------------------------------------------------------------------------

void DevicePanel::changeRunningMode(int mode)
{
    hiddenUi.tungstenOnRadio->hide();
    hiddenUi.tungstenOffRadio->hide();
    spectrometerUi.autoIntegrationCheck->hide();
    applyLightPreset(lightPresetForMode(mode));
    // The window's pages follow once the window exists (it installs the hook after building the
    // panel); then the spectrometer remembered for the mode comes back.
    hosts.modes->applyModePages(mode);
    selectSpectrometerOfMode(mode);
}

void DevicePanel::connectIntegrationControls()
{
    connect(modeUi.continueIntervalSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int ms) {
                deviceSession->threadSettings().setFrameInterval(unsigned(std::max(0, ms)));
                modeUi.continueIntervalSpin->setToolTip(formatMicroseconds(qint64(ms) * 1000));
                ConfigManager::getInstance()->setContinueCollectDistanceMS(ms, deviceSettingsName(true));
            });
    connect(spectrometerUi.subsectionIntegralCheck, &QCheckBox::clicked, this, &DevicePanel::onSubsectionIntegralStateChanged);
    connect(spectrometerUi.hardSubsectionCheck, &QCheckBox::clicked, this, &DevicePanel::onSubsectionIntegralStateChanged);
    connect(spectrometerUi.autoDarkCheck, &QCheckBox::clicked, this, &DevicePanel::onAutodarkingStateChanged);
    connect(spectrometerUi.linearityCheck, &QCheckBox::clicked, this, &DevicePanel::onLinearityCorrectionStateChanged);
    connect(spectrometerUi.exposureSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int ms) {
                const int mode = spectrometerUi.subsectionIntegralCheck->isChecked() ? SegmentalSoft
                                 : spectrometerUi.hardSubsectionCheck->isChecked()  ? SegmentalHard
                                                                      : SegmentalDisabled;
                const quint64 slice = quint64(std::max(0, ms));
                // A slice the device refused is told and not kept: the spin box goes back to the slice in force.
                if (deviceSession->integration().setSegmentedIntegration(short(mode), clampedSliceUs(slice)).segmentedRefused()) {
                    showSegmentedInForce();
                    return;
                }
                ConfigManager::getInstance()->setMaximumTimeSlice(unsigned(slice), QString());
                spectrometerUi.exposureSpin->setToolTip(formatMicroseconds(qint64(slice) * 1000));
            });
    connect(spectrometerUi.autoIntegrationCheck, &QCheckBox::stateChanged, this, [this](int state) {
        const bool on = state == Qt::Checked;
        if (on)
            spectrometerUi.subsectionIntegralCheck->setChecked(false);
        spectrometerUi.expectedIntensitySpin->setEnabled(on);
        storeAutoIntegration(*this, on, spectrometerUi.expectedIntensitySpin->value());
    });
    // "期望最高强度" changed.
    connect(spectrometerUi.expectedIntensitySpin, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) {
                storeAutoIntegration(*this, spectrometerUi.autoIntegrationCheck->isChecked(), value);
            });
    connect(spectrometerUi.clearFrameCountButton, &QPushButton::clicked, this, [this](bool) {
        deviceSession->spectrometers().clearFrameNumbers(spectrometerUi.deviceCombo->currentText());
        spectrometerUi.frameNumberLabel->setText("-");
        spectrometerUi.frameIntervalLabel->setText("-");
    });
}
