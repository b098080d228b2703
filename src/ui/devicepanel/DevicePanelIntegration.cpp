// The device panel's acquisition settings besides light and triggers: averaging, pixel smoothing,
// segmented and automatic integration, the continuous interval, the dark-baseline and linearity
// corrections, the frame counter, the serial spectrometer, the synchronisation mode, the stored
// settings of a device list and the panel's part of a running-mode switch.
#include "ui/devicepanel/DevicePanelIntegration.h"

#include "ui/devicepanel/DevicePanel.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "app/MicrosecondsText.h"
#include "measurement/IntegrationTime.h"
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

// The cap keeps the conversion to int from overflowing: 2147483 ms gives 2147483000 us and passes,
// while 2147484 ms would give 2147484000 us and is cut to 2147483647.
int clampedSliceUs(quint64 ms)
{
    return int(std::min<quint64>(ms * 1000, quint64(std::numeric_limits<int>::max())));
}

// The spectrometers that have no dark baseline or linearity of their own.
bool unsupportedForCorrections(const QString &name)
{
    // The prefix test is case-sensitive: "COM3" matches here, while "com3" is left to
    // isSerialSpectrometerEntry.
    return name.startsWith(QLatin1String("COM")) || isSerialSpectrometerEntry(name)
           || name == QLatin1String("Simulated Spectrometer");
}

// The longest integration time the device layer carries (32 bits of microseconds).
constexpr quint64 MaximumIntegrationUs = std::numeric_limits<uint32_t>::max();

// A time the device layer cannot carry is refused rather than cut.
bool refusedIntegrationTime(QWidget *parent, quint64 us)
{
    // The limit itself still passes. 4294967295 us is a little under 72 minutes, so one hour
    // (3600000000 us) is accepted and two hours (7200000000 us) are refused.
    if (us <= MaximumIntegrationUs)
        return false;
    Prompter::instance()->warning(parent, DevicePanel::tr("积分时间"),
                                  QObject::tr("最大积分时间为%1us").arg(MaximumIntegrationUs), QMessageBox::Ok);
    return true;
}
} // namespace

// Serial entries get an empty name, because their text is no lasting key: serialConnectFunc
// rewrites it when the port is opened and again when it is closed.
QString DevicePanel::deviceSettingsName(bool caseInsensitive) const
{
    const QString text = spectrometerUi.deviceCombo->currentText();
    return isSerialSpectrometerEntry(text, caseInsensitive) ? QString() : text;
}

// ---- integration time ------------------------------------------------------------------------

bool DevicePanelIntegration::takeIntegrationTime(quint64 us, bool show)
{
    // The width check comes first and short-circuits, so a time beyond 32 bits never reaches the
    // session. On either refusal nothing below runs, and the boxes and the gathering flag stay as
    // they were.
    if (refusedIntegrationTime(&panel, us) || !sendIntegrationTime(us))
        return false;
    if (show)
        showIntegrationTime(panel.integrationTimeInForceUs());
    // The xenon timing follows the time the widgets show.
    panel.triggerModes().delayTimeChange();
    // Cleared only after the new time was accepted, so devices captured under the previous time no
    // longer count as gathered.
    panel.modeGathering().gatheringDevicesCaptured = false;
    return true;
}

int DevicePanelIntegration::minimumIntegrationUs() const
{
    return panel.session().source().minimumIntegrationUs();
}

void DevicePanelIntegration::showIntegrationTime(quint64 us)
{
    // Both boxes change silently. Otherwise setIntegration would run between the two steps, with
    // the new number still in the old unit, send that mixed time to the device and take the
    // displayed unit for the operator's own.
    const QSignalBlocker spinBlocker(&ui->integration);
    const QSignalBlocker unitBlocker(&ui->integrationUnit);
    // Widened before the value is set, because the unit slot narrows the range to 23 for hours and
    // 100000 otherwise: a shown 250000 would be cut to 100000.
    ui->integration.setRange(1, std::numeric_limits<int>::max());
    // In the unit the operator last chose wherever the time is a whole number of it: a device
    // switch does not turn "ms" into "s" under the next value typed.
    const IntegrationTime::Shown shown = IntegrationTime::displayIn(us, timing.chosenUnit);
    // The limit is applied in 64 bits before the conversion, so a very large number ends at the
    // int maximum instead of wrapping.
    ui->integration.setValue(int(std::min<qint64>(shown.value, std::numeric_limits<int>::max())));
    ui->integrationUnit.setCurrentIndex(shown.unit);
    showIntegrationUnitNote();
    // The boxes changed without their signals: the frames take the time shown all the same.
    settingsShown();
}

void DevicePanelIntegration::showIntegrationUnitNote()
{
    QLabel *note = &ui->integrationUnitNote;
    const int unit = ui->integrationUnit.currentIndex();
    // A negative chosenUnit means the operator has not picked a unit yet, so there is nothing the
    // shown unit could differ from.
    if (timing.chosenUnit < 0 || unit == timing.chosenUnit) {
        note->hide();
        return;
    }
    note->setText(DevicePanel::tr("单位已改为%1").arg(ui->integrationUnit.currentText()));
    note->show();
}

// Asks before an acquisition with an unusually long time, once per value. The confirmed time is
// remembered exactly, so any other long time asks again, and so does the earlier one after a
// different one has been confirmed.
bool DevicePanelIntegration::confirmLongIntegration()
{
    const quint64 us = panel.getIntegrationTimeUs();
    if (us <= LongIntegrationUs || us == timing.confirmedLongUs)
        return true;
    const QString shown = QString("%1 %2").arg(ui->integration.value()).arg(ui->integrationUnit.currentText());
    if (Prompter::instance()->question(&panel, DevicePanel::tr("积分时间"), DevicePanel::tr("积分时间为%1，确定开始采集？").arg(shown),
                                       QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    // Stored only after a Yes; a No leaves it alone, and the next start asks again.
    timing.confirmedLongUs = us;
    return true;
}

bool DevicePanelIntegration::sendIntegrationTime(quint64 us)
{
    ConfigManager *store = ConfigManager::getInstance();
    // The mode and the slice come from the store, not from the boxes, and travel with every time
    // sent, so a new integration time keeps the segmented setting last stored.
    const int segmental = store->getSubsectionIntegralState(QString());
    const quint64 sliceMs = store->getMaximumTimeSlice(QString());
    const DeviceAnswer answer = panel.session().integration().setIntegrationTime(us, short(segmental), clampedSliceUs(sliceMs));
    // The time may be taken and its segmented mode refused: the boxes show the mode in force.
    if (answer.segmentedRefused())
        showSegmentedInForce();
    // Speaks for the time alone. A refused segmented mode still gives true, and
    // takeIntegrationTime goes on with the accepted time.
    return !answer.isRefused();
}

void DevicePanelIntegration::setIntegration()
{
    // The unit the operator types in is the operator's unit (before any automatic step-up).
    timing.chosenUnit = ui->integrationUnit.currentIndex();
    showIntegrationUnitNote();
    // A time below the device's minimum is left unsent and unchanged, since it may be a number
    // still being typed. onIntegrationTimeEditingFinished deals with it once the editing ends.
    if (quint32(panel.getIntegrationTimeUs()) < quint32(minimumIntegrationUs()))
        return;
    // A typed value keeps the unit the operator typed it in: switching "1000 ms" to "1 s" under
    // the cursor would make the next "50" mean 50 s.
    // Refused by width or device: the widgets go back to the time in force.
    if (!takeIntegrationTime(panel.getIntegrationTimeUs(), false))
        showIntegrationTime(panel.integrationTimeInForceUs());
}

void DevicePanelIntegration::adaptIntegrationUnit()
{
    // Without the setting the boxes keep the unit they have; the note is not touched either.
    if (!timing.integrationUnitAutoAdjust)
        return;
    IntegrationTime::Shown up;
    // stepUp answers false when there is no larger unit to go to, and the boxes then stay
    // untouched.
    if (!IntegrationTime::stepUp(ui->integration.text().toLongLong(), ui->integrationUnit.currentIndex(), up))
        return;
    // Through the slots, the stepped-up unit would become chosenUnit, the note about the changed
    // unit would stay hidden, and the same time would be sent to the device again.
    const QSignalBlocker spinBlocker(&ui->integration);
    const QSignalBlocker unitBlocker(&ui->integrationUnit);
    ui->integration.setValue(int(up.value));
    ui->integrationUnit.setCurrentIndex(up.unit);
    showIntegrationUnitNote();
}

// Switching on takes effect at once on the time shown; switching off does not turn a stepped-up
// unit back.
void DevicePanelIntegration::setIntegrationUnitAutoAdjust(bool on)
{
    timing.integrationUnitAutoAdjust = on;
    if (on)
        adaptIntegrationUnit();
}

void DevicePanelIntegration::onIntegrationTimeEditingFinished()
{
    // The counterpart of the early return in setIntegration. With a minimum of 1000 us, a finished
    // entry of 5 us brings the warning and is then raised to 1000 us; 1000 us itself passes.
    if (quint32(panel.getIntegrationTimeUs()) >= quint32(minimumIntegrationUs()))
        return;
    Prompter::instance()->warning(&panel, DevicePanel::tr("警告"), DevicePanel::tr("最小积分时间为%1us").arg(minimumIntegrationUs()), QMessageBox::Ok);
    panel.setIntegrationTimeUS(quint64(minimumIntegrationUs()));
}

// ---- averaging and smoothing ----------------------------------------------------------------

void DevicePanelIntegration::setAverage(const QObject *from)
{
    // The address of the sending box tells the two averages apart, and any other sender changes
    // nothing. The hardware count also goes to the thread settings, while the software count is
    // only kept and stored here.
    ConfigManager *store = ConfigManager::getInstance();
    if (from == &ui->softAverage) {
        timing.softAverageCount = ui->softAverage.value();
        store->setAvgCount(timing.softAverageCount, panel.deviceSettingsName());
    } else if (from == &ui->hardAverage) {
        timing.hardAverageCount = ui->hardAverage.value();
        panel.session().threadSettings().setHardAverage(timing.hardAverageCount);
        store->setAvgCountHard(timing.hardAverageCount, panel.deviceSettingsName());
    }
}

void DevicePanelIntegration::setBoxcar()
{
    const int width = ui->boxcar.value();
    // The width goes to the thread at once and is then stored under the selected spectrometer's
    // name, so each device keeps its own smoothing.
    panel.session().threadSettings().setBoxcar(width);
    ConfigManager::getInstance()->setBoxcar(width, panel.deviceSettingsName());
}

void DevicePanelIntegration::averageModeChange(int) {}

void DevicePanelIntegration::setIntegrationControlsEnabled(bool on)
{
    ui->integration.setEnabled(on);
    ui->integrationUnit.setEnabled(on);
}

// ---- segmented and automatic integration ----------------------------------------------------

void DevicePanelIntegration::onSubsectionIntegralStateChanged(int checked, const QObject *from)
{
    // Software segments, hardware segments and automatic integration exclude each other. Checking
    // one segmented box clears the other and the automatic one before the device is asked;
    // unchecking asks for SegmentalDisabled.
    int requested = SegmentalDisabled;
    if (checked) {
        // The automatic box listens to stateChanged, so clearing it in code runs its slot too,
        // which switches automatic integration off in the store and in the thread.
        ui->autoIntegration.setChecked(false);
        if (from == &ui->hardSubsection) {
            requested = SegmentalHard;
            // setChecked emits no clicked signal, so clearing the other box does not start this
            // handler a second time.
            ui->subsectionIntegral.setChecked(false);
        } else {
            requested = SegmentalSoft;
            ui->hardSubsection.setChecked(false);
        }
    }
    ConfigManager *store = ConfigManager::getInstance();
    // The time in force with the new mode, through the device session: a refusal is told and the
    // boxes go back to the mode in force; only a mode the device took is stored.
    const DeviceAnswer answer = panel.session().integration().setIntegrationTime(
        panel.integrationTimeInForceUs(), short(requested), clampedSliceUs(store->getMaximumTimeSlice(QString())));
    if (answer.isRefused() || answer.segmentedRefused()) {
        showSegmentedInForce();
        return;
    }
    // What is stored is the mode the session reports after the call, not the one requested, and
    // the exposure box follows the same report.
    store->setSubsectionIntegralState(panel.session().integration().segmentalMode(), QString());
    ui->exposure.setEnabled(panel.session().integration().segmentalMode() != SegmentalDisabled);
}

// Brings the boxes, the exposure field and the store back in line after a refusal, with the
// session's mode as the reference. It sends nothing to the device.
void DevicePanelIntegration::showSegmentedInForce()
{
    ConfigManager *store = ConfigManager::getInstance();
    const int segmental = panel.session().integration().segmentalMode();
    ui->hardSubsection.setChecked(segmental == SegmentalHard);
    ui->subsectionIntegral.setChecked(segmental == SegmentalSoft);
    ui->exposure.setEnabled(segmental != SegmentalDisabled);
    store->setSubsectionIntegralState(segmental, QString());
    // No slice taken yet: the stored one, which a refused slice never replaced.
    const int sliceUs = panel.session().integration().sliceUs();
    // Whole milliseconds only: a slice of 2500 us in force is shown, and stored below, as 2 ms.
    const unsigned sliceMs = sliceUs > 0 ? unsigned(sliceUs / 1000) : store->getMaximumTimeSlice(QString());
    {
        // Unblocked, the new value would run the exposure slot, which sends the slice to the
        // device again in the middle of handling a refusal. That slot also sets the tooltip, so
        // the tooltip is set by hand afterwards.
        const QSignalBlocker blocker(&ui->exposure);
        ui->exposure.setValue(int(std::min<unsigned>(sliceMs, unsigned(std::numeric_limits<int>::max()))));
    }
    ui->exposure.setToolTip(formatMicroseconds(qint64(ui->exposure.value()) * 1000));
    // Stores what the box holds after its range was applied, so the store and the display agree.
    store->setMaximumTimeSlice(unsigned(ui->exposure.value()), QString());
}

// Only a full check counts as on; a partially checked box stores 0. Unlike
// onSubsectionIntegralStateChanged, this passes the switch to a connected remote instance and
// makes no call to the local session.
void DevicePanelIntegration::onSubsectionIntegralCheckBoxStateChanged(int state)
{
    const bool open = state == Qt::Checked;
    if (panel.remoteHost().clientConnected())
        panel.remoteHost().sendSubsectionIntegral(open, uint(ui->exposure.value()));
    ui->exposure.setEnabled(open);
    ConfigManager::getInstance()->setSubsectionIntegralState(open ? 1 : 0, QString());
}

void DevicePanelIntegration::onSubsectionIntegralMaxSliceValueChanged(int ms)
{
    const bool open = ui->subsectionIntegral.isChecked();
    if (panel.remoteHost().clientConnected())
        panel.remoteHost().sendSubsectionIntegral(open, uint(std::max(0, ms)));
    ConfigManager *store = ConfigManager::getInstance();
    store->setMaximumTimeSlice(unsigned(std::max(0, ms)), QString());
    // The time and the mode in force are sent along unchanged, so the slice is the only thing that
    // differs for the device. A negative slice counts as 0.
    panel.session().integration().setIntegrationTime(panel.integrationTimeInForceUs(), short(panel.session().integration().segmentalMode()),
                                      clampedSliceUs(quint64(std::max(0, ms))));
}

namespace {
void storeAutoIntegration(DevicePanel &panel, bool on, int target)
{
    // Clamped before the conversion: -1 would otherwise become 4294967295 as an unsigned target.
    // The store and the thread get the same value.
    const unsigned value = unsigned(std::max(0, target));
    ConfigManager::getInstance()->setAutoIntegralTime(on, value);
    panel.session().threadSettings().setAutoIntegration(on, value);
}
} // namespace

// ---- corrections ----------------------------------------------------------------------------

void DevicePanelIntegration::onAutodarkingStateChanged(bool on)
{
    // The box is already checked when this runs, so each early return has to uncheck it. It is
    // wired to clicked, which setChecked does not emit, so that causes no second run.
    const QString name = ui->spectrometers.currentText();
    Prompter *prompter = Prompter::instance();
    if (name.isEmpty()) {
        prompter->warning(&panel, DevicePanel::tr("错误"), DevicePanel::tr("没有设备"), QMessageBox::Ok);
        ui->autoDark.setChecked(false);
        return;
    }
    if (unsupportedForCorrections(name)) {
        prompter->warning(&panel, DevicePanel::tr("错误"), DevicePanel::tr("设备不支持暗光谱基线性校准"), QMessageBox::Ok);
        ui->autoDark.setChecked(false);
        return;
    }
    SessionSpectrometers &devices = panel.session().spectrometers();
    ConfigManager *store = ConfigManager::getInstance();
    // The device is switched before the calibration file has been examined; if a problem turns up
    // below, the switch is taken back with 0.
    devices.writes().setAutoDarkSubtraction(name, on ? 2 : 0);
    if (on) {
        QString problem;
        // The checks go from cheap to costly, each with its own message: the file exists, its
        // pixel count fits the device, its content loads. The test for less than 1 pixel catches a
        // file and a device that agree only because neither has a valid count.
        if (!QFileInfo::exists(darkCalibrationPath(QString()))) {
            problem = DevicePanel::tr("请先进行暗光谱校正。");
        } else if (readDarkCalibrationPixelCount() != devices.pixelCount(name)
                   || readDarkCalibrationPixelCount() < 1) {
            problem = DevicePanel::tr("校正文件与当前光谱仪不匹配, 请重新进行暗光谱校正。");
        } else {
            // The model is handed to the device only after the whole file was read, since the ||
            // stops at a failed load.
            int pixels = 0;
            QVector<double> slope, offset, rSquared, factor;
            // A file that is not read whole gives no dark model: the correction stays off rather
            // than on with nothing to subtract.
            if (!loadDarkCalibrationFile(QString(), pixels, slope, offset, rSquared, factor)
                || devices.writes().setDarkModel(name, slope, offset).kind != DeviceAnswer::Accepted)
                problem = DevicePanel::tr("校正文件读取失败, 请重新进行暗光谱校正。");
        }
        // The only way out that leaves the correction switched on in the device, the store and the
        // box together.
        if (problem.isEmpty()) {
            store->setSwitchAutobasing(true, QString());
            ui->autoDark.setChecked(true);
            return;
        }
        prompter->warning(&panel, DevicePanel::tr("问题"), problem, QMessageBox::Ok);
        devices.writes().setAutoDarkSubtraction(name, 0);
    }
    // Reached when the operator switches off and also when no model could be set, so the store,
    // the device's model and the box end up off in both cases.
    store->setSwitchAutobasing(false, QString());
    devices.writes().clearDarkModel(name);
    ui->autoDark.setChecked(false);
}

void DevicePanelIntegration::onLinearityCorrectionStateChanged(bool on)
{
    const QString name = ui->spectrometers.currentText();
    SessionSpectrometers &devices = panel.session().spectrometers();
    ConfigManager *store = ConfigManager::getInstance();
    // The device's own correction goes off before anything else, so it does not run on top of a
    // table applied in the thread. It is switched on again only when no table could be read.
    devices.writes().setNonlinearCorrection(name, false);
    // Switching off returns before the name checks and therefore works without a warning when no
    // device is selected.
    if (!on) {
        panel.session().threadSettings().setLinearityCorrection({}, false);
        store->setIntensityCalibration(false, QString());
        return;
    }
    Prompter *prompter = Prompter::instance();
    if (name.isEmpty()) {
        prompter->warning(&panel, DevicePanel::tr("错误"), DevicePanel::tr("没有设备"), QMessageBox::Ok);
        ui->linearity.setChecked(false);
        return;
    }
    if (unsupportedForCorrections(name)) {
        prompter->warning(&panel, DevicePanel::tr("错误"), DevicePanel::tr("设备不支持线性校准"), QMessageBox::Ok);
        ui->linearity.setChecked(false);
        return;
    }
    // A negative count is taken as 0, because the number is used below as the size of a vector.
    const int pixels = std::max(0, devices.pixelCount(name));
    QVector<QVector<double>> table;
    int ignored = 0;
    const QString path = store->getDeviceDir(QString()) + "/IntensityCalibration.txt";
    // The calibration file has priority: if it can be read, the thread corrects with its table and
    // the device is not asked for its own coefficients.
    if (readIntensityCalibration(path, pixels, &table, &ignored)) {
        // Surplus lines do not make the table unusable; they are only logged.
        if (ignored > 0)
            qDebug().noquote() << QString("IntensityCalibration.txt: %1 lines beyond %2 pixels ignored")
                                      .arg(ignored)
                                      .arg(pixels);
        panel.session().threadSettings().setLinearityCorrection(table, true);
        store->setIntensityCalibration(true, QString());
        return;
    }
    // One empty row per pixel replaces the thread's coefficients, so no table from an earlier
    // device stays behind when the device's own correction is tried.
    panel.session().threadSettings().setLinearityCoefficients(QVector<QVector<double>>(pixels));
    if (devices.writes().setNonlinearCorrection(name, true).kind == DeviceAnswer::Accepted) {
        // The device holds its own coefficients.
        store->setIntensityCalibration(true, QString());
        return;
    }
    // Neither a file nor the device supplied coefficients, so the stored switch and the box both
    // go back to off.
    prompter->warning(&panel, DevicePanel::tr("错误"), DevicePanel::tr("未找到线性校准数据"), QMessageBox::Ok);
    store->setIntensityCalibration(false, QString());
    ui->linearity.setChecked(false);
}

// ---- serial spectrometer, synchronisation, stored settings -----------------------------------

QString DevicePanel::serialConnectFunc()
{
    // One command opens and closes the port, and the serialSpectrometerOpen flag decides which.
    // The returned text tells the caller how it went, on success and failure alike.
    const int row = spectrometerUi.deviceCombo->currentIndex();
    if (scanState.serialSpectrometerOpen) {
        deviceSession->spectrometers().connections().closeSerial();
        // The entry goes back to its port's name, kept whole (device paths are longer than "COMn").
        if (row >= 0)
            spectrometerUi.deviceCombo->setItemText(row, scanState.serialSpectrometerPort.isEmpty() ? serialEntryPort(spectrometerUi.deviceCombo->itemText(row))
                                                                            : scanState.serialSpectrometerPort);
        hosts.chrome->setSerialActionText(tr("打开串口光谱仪"));
        scanState.serialSpectrometerOpen = false;
        // Cleared only now, because the entry's text above was restored from it.
        scanState.serialSpectrometerPort.clear();
        deviceSession->threadInputs().setSerialConnected(false);
        return tr("串口光谱仪已关闭");
    }
    const QString entry = spectrometerUi.deviceCombo->currentText();
    if (row < 0 || !isSerialSpectrometerEntry(entry)) {
        // Left silent, the operator could not tell a missing port from a wrong selection.
        int ports = 0;
        // Counts the serial entries so that the answer can tell "no port found" from "ports found,
        // but none selected".
        for (int i = 0; i < spectrometerUi.deviceCombo->count(); ++i)
            ports += isSerialSpectrometerEntry(spectrometerUi.deviceCombo->itemText(i)) ? 1 : 0;
        if (ports == 0)
            return tr("没有找到串口光谱仪");
        return tr("找到%1个串口，请在设备列表中选择串口光谱仪").arg(ports);
    }
    const QString port = serialEntryPort(entry);
    // A failed open returns before any state is changed, so the next call tries to open again.
    if (!deviceSession->spectrometers().connections().openSerial(port, SerialSpectrometerBaud)) {
        Prompter::instance()->information(this, tr("错误"), tr("串口光谱仪打开失败，请检查串口"), QMessageBox::Ok);
        return tr("串口光谱仪打开失败，请检查串口");
    }
    hosts.chrome->setSerialActionText(tr("关闭串口光谱仪"));
    deviceSession->source().setSourceKind(CollectThread::SourceSerial);
    scanState.serialSpectrometerOpen = true;
    // Kept whole because the entry is renamed below; closing restores the name from here.
    scanState.serialSpectrometerPort = port;
    deviceSession->threadInputs().setSerialConnected(true);
    // Filled with zeros, so bytes the device does not deliver are zero and not random. All 20
    // bytes are passed on with an explicit length, and no terminator is needed.
    char information[SerialInformationBytes] = {};
    deviceSession->spectrometers().connections().serialInformation(information, SerialInformationBytes);
    spectrometerUi.deviceCombo->setItemText(row, serialEntryText(port, QByteArray(information, SerialInformationBytes)));
    return tr("串口光谱仪已打开：%1").arg(spectrometerUi.deviceCombo->itemText(row));
}

bool DevicePanel::setSyncMode(int mode)
{
    return !deviceSession->source().setSyncMode(mode).isRefused();
}

void DevicePanel::applyStoredDeviceSettings(QStringList keys)
{
    integration().applyStoredDeviceSettings(keys);
}

// ---- running mode --------------------------------------------------------------------------

void DevicePanel::changeRunningMode(int mode)
{
    // Hidden before the light preset and the mode's pages are applied, so a control shown by one
    // of those steps is not hidden again here.
    hiddenUi.tungstenOnRadio->hide();
    hiddenUi.tungstenOffRadio->hide();
    spectrometerUi.autoIntegrationCheck->hide();
    lightControls().applyLightPreset(lightPresetForMode(mode));
    // The window's pages follow once the window exists (it installs the hook after building the
    // panel); then the spectrometer remembered for the mode comes back.
    hosts.modes->applyModePages(mode);
    raman().selectSpectrometerOfMode(mode);
}

void DevicePanelIntegration::connectIntegrationControls()
{
    // The panel is the context object of these connections, so they end with the panel whose part
    // the lambdas use.
    QObject::connect(&ui->continueInterval, qOverload<int>(&QSpinBox::valueChanged), &panel,
            [this](int ms) {
                panel.session().threadSettings().setFrameInterval(unsigned(std::max(0, ms)));
                // Widened before the multiplication: 3000000 ms is 3000000000 us, which a 32-bit
                // int cannot hold.
                ui->continueInterval.setToolTip(formatMicroseconds(qint64(ms) * 1000));
                ConfigManager::getInstance()->setContinueCollectDistanceMS(ms, panel.deviceSettingsName(true));
            });
    // clicked comes from the operator, not from setChecked. showSegmentedInForce can therefore
    // correct the boxes without another request going to the device.
    QObject::connect(&ui->subsectionIntegral, &QCheckBox::clicked, &panel, [this](bool checked) {
        onSubsectionIntegralStateChanged(checked, &ui->subsectionIntegral);
    });
    QObject::connect(&ui->hardSubsection, &QCheckBox::clicked, &panel, [this](bool checked) {
        onSubsectionIntegralStateChanged(checked, &ui->hardSubsection);
    });
    QObject::connect(&ui->autoDark, &QCheckBox::clicked, &panel, [this](bool on) { onAutodarkingStateChanged(on); });
    QObject::connect(&ui->linearity, &QCheckBox::clicked, &panel, [this](bool on) { onLinearityCorrectionStateChanged(on); });
    QObject::connect(&ui->exposure, qOverload<int>(&QSpinBox::valueChanged), &panel,
            [this](int ms) {
                // The mode is read from the boxes, with the software one asked first, so the new
                // slice is sent together with the mode the operator sees.
                const int mode = ui->subsectionIntegral.isChecked() ? SegmentalSoft
                                 : ui->hardSubsection.isChecked()  ? SegmentalHard
                                                                      : SegmentalDisabled;
                const quint64 slice = quint64(std::max(0, ms));
                // A slice the device refused is told and not kept: the spin box goes back to the slice in force.
                if (panel.session().integration().setSegmentedIntegration(short(mode), clampedSliceUs(slice)).segmentedRefused()) {
                    showSegmentedInForce();
                    return;
                }
                ConfigManager::getInstance()->setMaximumTimeSlice(unsigned(slice), QString());
                ui->exposure.setToolTip(formatMicroseconds(qint64(slice) * 1000));
            });
    // stateChanged, unlike clicked, also reports changes made in code, so the segmented handler's
    // clearing of this box reaches the store and the thread.
    QObject::connect(&ui->autoIntegration, &QCheckBox::stateChanged, &panel, [this](int state) {
        const bool on = state == Qt::Checked;
        if (on)
            ui->subsectionIntegral.setChecked(false);
        ui->expectedIntensity.setEnabled(on);
        storeAutoIntegration(panel, on, ui->expectedIntensity.value());
    });
    // "期望最高强度" changed.
    QObject::connect(&ui->expectedIntensity, qOverload<int>(&QSpinBox::valueChanged), &panel,
            [this](int value) {
                // Passes the box's present state along, so a new target intensity never switches
                // automatic integration on by itself.
                storeAutoIntegration(panel, ui->autoIntegration.isChecked(), value);
            });
    QObject::connect(&ui->clearFrameCount, &QPushButton::clicked, &panel, [this](bool) {
        panel.session().spectrometers().writes().clearFrameNumbers(ui->spectrometers.currentText());
        // The labels are reset with the device's numbering, so neither keeps a figure from before
        // the clearing.
        ui->frameNumber.setText("-");
        ui->frameInterval.setText("-");
    });
}

// Negative as long as no unit has been chosen, the case in which showIntegrationUnitNote hides its
// note.
int DevicePanelIntegration::chosenIntegrationUnit() const
{
    return timing.chosenUnit;
}

// Answers from the kept count and not from the box, so it can be asked before bind.
int DevicePanelIntegration::softwareAverageCount() const
{
    return timing.softAverageCount;
}

int DevicePanelIntegration::hardwareAverageCount() const
{
    return timing.hardAverageCount;
}

// The smoothing width has no kept copy: it is read from the box, and 0 stands for controls not
// bound yet.
int DevicePanelIntegration::boxcarWidth() const
{
    return ui ? ui->boxcar.value() : 0;
}

// Does nothing before bind. Once connectSettingControls has run, a changed count goes on through
// setAverage to the thread and the store, as if the operator had typed it.
void DevicePanelIntegration::showHardwareAverage(int count)
{
    if (ui)
        ui->hardAverage.setValue(count);
}

void DevicePanelIntegration::connectSettingControls()
{
    // Each lambda passes its own box, since setAverage compares addresses to know which count
    // changed.
    QObject::connect(&ui->softAverage, qOverload<int>(&QSpinBox::valueChanged), &panel,
            [this] { setAverage(&ui->softAverage); });
    QObject::connect(&ui->hardAverage, qOverload<int>(&QSpinBox::valueChanged), &panel,
            [this] { setAverage(&ui->hardAverage); });
    QObject::connect(&ui->boxcar, qOverload<int>(&QSpinBox::valueChanged), &panel, [this] { setBoxcar(); });
    QObject::connect(&ui->integration, qOverload<int>(&QSpinBox::valueChanged), &panel, [this] { setIntegration(); });
    QObject::connect(&ui->integration, &QSpinBox::editingFinished, &panel, [this] { onIntegrationTimeEditingFinished(); });
    // The unit row changed.
    QObject::connect(&ui->integrationUnit, qOverload<int>(&QComboBox::currentIndexChanged), &panel, [this](int index) {
        // The operator's unit (setIntegration takes it): times shown later keep it where they can.
        if (index == IntegrationTime::Hours)
            ui->integration.setRange(1, 23);
        else
            ui->integration.setRange(1, 100000);
        // Called outright because setRange signals only when it has to cut the value: 50 switched
        // to hours becomes 23 and signals by itself, while 2 stays 2 and signals nothing.
        setIntegration();
        // The same number in a smaller unit can fall below the device's minimum, and a change of
        // unit does not raise the number box's editingFinished.
        onIntegrationTimeEditingFinished();
    });
}

void DevicePanelIntegration::applyStoredDeviceSettings(const QStringList &keys)
{
    ConfigManager *store = ConfigManager::getInstance();
    // From the last key to the first, so the first key's values stay in force.
    for (int i = keys.size() - 1; i >= 0; --i) {
        const QString &key = keys.at(i);
        panel.session().source().selectDevice(i, key);
        // Made current before the reads below, which name no device. In the other order a key
        // would be given the settings of the device handled before it.
        store->setCurrentDevice(key);
        // The result is not needed here: a refused time leaves the boxes as they were, and the
        // averages of the key are still applied.
        takeIntegrationTime(store->getUsIntegration(QString()), true);
        // Each device gets its own values; the boxes' slots would store them again under the
        // selected spectrometer's name, over that device's own values.
        const int soft = store->getAvgCount(QString());
        const int hard = store->getAvgCountHard(QString());
        const int boxcar = store->getBoxcar(QString());
        {
            const QSignalBlocker softBlocker(ui->softAverage);
            const QSignalBlocker hardBlocker(ui->hardAverage);
            const QSignalBlocker boxcarBlocker(ui->boxcar);
            ui->softAverage.setValue(soft);
            ui->hardAverage.setValue(hard);
            ui->boxcar.setValue(boxcar);
        }
        // Read back from the boxes because setValue cuts to their range: a stored 0 in a box that
        // starts at 1 counts as 1.
        timing.softAverageCount = ui->softAverage.value();
        timing.hardAverageCount = ui->hardAverage.value();
        // With the slots blocked nothing has reached the thread yet, so all three values are
        // handed over here in one call.
        panel.session().threadSettings().setAveraging(timing.softAverageCount, timing.hardAverageCount, ui->boxcar.value());
    }
    // The averaging box changed without its signal.
    settingsShown();
}

// Must run before the controls are used: of the methods that reach into them, only boxcarWidth and
// showHardwareAverage check for missing controls. The copy holds references and owns no widget, so
// the widgets have to outlive it.
void DevicePanelIntegration::bind(const IntegrationControls &controls)
{
    ui = std::make_unique<const IntegrationControls>(controls);
}

// Sets the flag alone. Unlike setIntegrationUnitAutoAdjust it touches no box, so it can be called
// before bind.
void DevicePanelIntegration::takeStoredUnitAutoAdjust(bool on)
{
    timing.integrationUnitAutoAdjust = on;
}

bool DevicePanelIntegration::integrationUnitAutoAdjusts() const
{
    return timing.integrationUnitAutoAdjust;
}

// Needs bound controls. If connectSettingControls has already run, a box that changes here goes
// through setAverage as well and its count is stored again.
void DevicePanelIntegration::takeStoredAverages(int soft, int hard)
{
    timing.softAverageCount = soft;
    timing.hardAverageCount = hard;
    ui->softAverage.setValue(soft);
    ui->hardAverage.setValue(hard);
}
