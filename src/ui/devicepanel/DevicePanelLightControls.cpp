// The device panel's light sources: the laser group (interface, wavelength, power, on / off /
// automatic), the tungsten lamps, the onboard LED, the shutter choice and the light presets of the
// running modes.
#include "ui/devicepanel/DevicePanelLightControls.h"

#include "ui/devicepanel/DevicePanel.h"
#include "measurement/MeasurementStack.h"

#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "measurement/DeviceSession.h"
#include "app/FixedWaits.h"
#include "ui/devicepanel/LaserList.h"
#include "acquisition/LightSource.h"
#include "ui/widgets/LogWidget.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "ui/widgets/NoWheelSpinBox.h"
#include "ui/widgets/Prompter.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"

#include <QCheckBox>
#include <QDebug>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {
// How long "激光关闭" waits for an acquisition it stopped before it switches the laser off.
constexpr int LaserOffStopWaitMs = 5000;
// As long as the tip of a laser found on at start: the operator must read that the laser may burn.
constexpr int LaserOffNotConfirmedTipMs = 8000;

void noLaserFound(QWidget *parent)
{
    Prompter::instance()->information(parent, QObject::tr("未发现设备"), QObject::tr("未发现激光器设备"), QMessageBox::Ok);
}

QGroupBox *groupOf(QWidget *field)
{
    return field ? qobject_cast<QGroupBox *>(field->parentWidget()) : nullptr;
}

// A field of a form row and its label, shown or hidden together.
void setRowVisible(QWidget *field, bool visible)
{
    if (!field)
        return;
    field->setVisible(visible);
    if (QWidget *parent = field->parentWidget()) {
        if (auto *form = qobject_cast<QFormLayout *>(parent->layout())) {
            if (QWidget *label = form->labelForField(field))
                label->setVisible(visible);
        }
    }
}

void applyRowChange(QWidget *field, Change change)
{
    if (change != Change::Unchanged)
        setRowVisible(field, change == Change::Show);
}
} // namespace

// ---- switching ----------------------------------------------------------------------------------

namespace {
// The key the spectrometer's own laser and pins are addressed by.
QString selectedKey(const DevicePanel &panel)
{
    const QString key = panel.workbenchState().selectedSpectrometer();
    return key.isEmpty() ? panel.selectedDeviceKey() : key;
}

// The guard of the switching slots: an acquisition is running.
bool refusedWhileAcquiring(DevicePanel &panel)
{
    if (!panel.session().status().acquisitionRunning())
        return false;
    Prompter::instance()->information(&panel, QObject::tr("错误"), QObject::tr("采集数据还没有完成"), QMessageBox::Ok);
    return true;
}

void enableReferenceActions(DevicePanel &panel)
{
    for (const QString &text : {QObject::tr("保存背景"), QObject::tr("单次"), QObject::tr("保存明光谱")})
        panel.chromeHost().setActionEnabled(text, true);
}

bool isDeviceLaser(int laser)
{
    return laser == LaserInterfaceUsb || laser == LaserInterfaceSerialPort || laser == LaserInterfaceUsbToSerial;
}

} // namespace

// The panel's switch-on through the device session: the spectrometer's own laser needs a listed
// spectrometer, a light no device answered for is told ("no laser" box), and the laser list learns
// whether a device laser answered. A refusal the session has reported.
DeviceAnswer DevicePanelLightControls::switchLaserOn(int laser, int level)
{
    if (laser == LaserInterfaceOnBoard && panel.listedDeviceCount() == 0) {
        noLaserFound(&panel);
        return DeviceAnswer::noDevice();
    }
    const DeviceAnswer answer = panel.session().lights().switchLightOn(laser, level);
    if (answer.kind == DeviceAnswer::NoDevice) {
        if (laser != LaserInterfaceOnBoard && laser != LaserInterfaceManual && !isDeviceLaser(laser))
            laserState.laserReady = false;
        noLaserFound(&panel);
    } else if (answer.kind == DeviceAnswer::Accepted && isDeviceLaser(laser)) {
        laserState.laserReady = true;
    }
    return answer;
}

// The light source of an interface as the panel's switches hold it: the panel's laser drivers, and
// the spectrometer of the selector at the time of the switch.
LaserDrivers DevicePanel::lightDrivers() const
{
    return stack->laserDrivers();
}

FixedLightSourceContext DevicePanel::lightSpectrometer() const
{
    return FixedLightSourceContext(selectedKey(*this), scanState.serialSpectrometerOpen);
}

DeviceAnswer DevicePanelLightControls::switchLaserOff(int laser, double usbPower)
{
    const DeviceAnswer answer = panel.session().lights().switchLightOff(laser, usbPower);
    if (answer.unconfirmed) {
        showLaserOffNotConfirmed(true);
    } else if (answer.offConfirmed && laserState.offNotConfirmed) {
        // An off the laser confirmed ends the doubt an earlier one left.
        laserState.offNotConfirmed = false;
        ui->laserStatusLabel.setText(laserState.laserReady ? DevicePanel::tr("已连接") : DevicePanel::tr("未连接"));
    }
    return answer;
}

void DevicePanelLightControls::showLaserOffNotConfirmed(bool tip)
{
    laserState.offNotConfirmed = true;
    ui->laserStatusLabel.setText(DevicePanel::tr("关闭未确认"));
    if (tip)
        panel.chromeHost().showTip(DevicePanel::tr("已向激光器发送关闭命令，但激光器没有确认"), LaserOffNotConfirmedTipMs);
}

bool DevicePanelLightControls::laserHeldOn() const
{
    return panel.session().lights().lightHeldOn();
}

void DevicePanelLightControls::setLaserOff(bool off)
{
    // A rebuilt laser list ticks "激光关闭" by itself; that is no operator's choice.
    if (!off || laserState.updatingLaserList)
        return;
    // "激光关闭" is always honoured: a running acquisition is stopped first, with a bound, so the
    // laser is not switched under it.
    // A device scan is not stopped: it lists what it finds and its end sets the actions, which
    // a finished acquisition's would enable with no spectrometer listed. It is waited for as an
    // acquisition is, so the off does not reach a laser the scan is opening.
    if (panel.session().status().acquisitionRunning()) {
        const bool scan = panel.session().status().scanRunning();
        if (!scan)
            panel.stopCollect();
        panel.waitForCollectStop(FixedWaits::ms(LaserOffStopWaitMs));
        if (!scan)
            panel.chromeHost().collectFinished();
    }
    {
        const QSignalBlocker autoBlocker(&ui->laserAutoRadio);
        const QSignalBlocker onBlocker(&ui->laserOnRadio);
        const QSignalBlocker offBlocker(&ui->laserOffRadio);
        ui->laserOffRadio.setChecked(true);
    }
    laserState.laserSwitchMode = CollectThread::LaserHeld;
    // Sent whatever the laser list said: a laser switched on through the spectrometer never set
    // laserReady, and an off command to a laser that is already off does no harm.
    switchLaserOff(ConfigManager::getInstance()->getLaser(), 1.0);
    if (laserHeldOn()) {
        // Refused: the laser is still on, and the switch says so; the next way out that ticks
        // "激光关闭" sends the off again.
        const QSignalBlocker onBlocker(&ui->laserOnRadio);
        const QSignalBlocker offBlocker(&ui->laserOffRadio);
        ui->laserOnRadio.setChecked(true);
    }
    if (laserState.laserReady)
        enableReferenceActions(panel);
}

void DevicePanelLightControls::setLaserOn(bool on)
{
    if (!on || refusedWhileAcquiring(panel))
        return;
    laserState.laserSwitchMode = CollectThread::LaserHeld;
    const uint16_t level = panel.getLaserPower();
    if (switchLaserOn(ConfigManager::getInstance()->getLaser(), level).kind != DeviceAnswer::Accepted)
        return;
    enableReferenceActions(panel);
}

// ---- lamps, LED and shutter --------------------------------------------------------------------

namespace {
void switchLamp(DevicePanel &panel, bool open)
{
    if (panel.remoteHost().clientConnected()) {
        panel.remoteHost().sendLampSwitch(open);
        return;
    }
    panel.session().spectrometers().writes().setPin(selectedKey(panel), 1, open ? 1 : 0);
}
} // namespace

void DevicePanelLightControls::ControlTungstenLampSwitch_one(const QObject *from)
{
    if (from == &ui->onlineLampOnRadio)
        panel.session().spectrometers().writes().setPin(selectedKey(panel), 1, 1);
    else if (from == &ui->onlineLampOffRadio)
        panel.session().spectrometers().writes().setPin(selectedKey(panel), 1, 0);
}

void DevicePanelLightControls::ControlTungstenLampSwitch_two(const QObject *from)
{
    if (from == &ui->offlineLampOnRadio)
        panel.session().spectrometers().writes().setPin(selectedKey(panel), 2, 1);
    else if (from == &ui->offlineLampOffRadio)
        panel.session().spectrometers().writes().setPin(selectedKey(panel), 2, 0);
}

void DevicePanelLightControls::setShutterInterface(int index)
{
    if (index < ShutterNone || index > ShutterExternalSerial)
        return;
    panel.session().threadSettings().setShutterInterface(index);
    // The spectrometer's shutter stays chosen across runs.
    ConfigManager::getInstance()->setShutterInterface(index, panel.deviceSettingsName());
}

void DevicePanelLightControls::loadShutterInterface(const QString &key)
{
    const int index = ConfigManager::getInstance()->getShutterInterface(key);
    if (index < ShutterNone || index > ShutterExternalSerial || index >= ui->shutterCombo.count())
        return;
    {
        const QSignalBlocker blocker(&ui->shutterCombo);
        ui->shutterCombo.setCurrentIndex(index);
    }
    panel.session().threadSettings().setShutterInterface(index);
}

// ---- presets -------------------------------------------------------------------------------------

void DevicePanelLightControls::switchToLedMode()
{
    applyLightPreset(LightPresetLed);
}

void DevicePanelLightControls::applyLightPreset(LightPreset preset)
{
    const PanelPresetRows rows = panelPresetRows(preset);
    ConfigManager *store = ConfigManager::getInstance();

    // The radio's slot switches a laser that was left on off, through the interface still in force.
    (rows.autoRadioChecked ? &ui->laserAutoRadio : &ui->laserOffRadio)->setChecked(true);
    for (QRadioButton *radio : {&ui->laserAutoRadio, &ui->laserOnRadio, &ui->laserOffRadio})
        radio->setEnabled(rows.radiosEnabled);
    laserState.laserSwitchMode = rows.laserSwitchMode;
    if (rows.radioTexts == PanelPresetRows::LaserTexts) {
        ui->laserOnRadio.setText(DevicePanel::tr("激光常亮"));
        ui->laserOffRadio.setText(DevicePanel::tr("激光关闭"));
        ui->laserAutoRadio.setText(DevicePanel::tr("激光自动"));
    } else if (rows.radioTexts == PanelPresetRows::LedTexts) {
        ui->laserOnRadio.setText(DevicePanel::tr("开LED"));
        ui->laserOffRadio.setText(DevicePanel::tr("关LED"));
        ui->laserAutoRadio.setText(DevicePanel::tr("LED自动"));
    }

    if (QGroupBox *group = groupOf(&ui->laserDeviceCombo)) {
        group->setVisible(rows.groupShown);
        if (!rows.groupTitle.isEmpty())
            group->setTitle(rows.groupTitle);
    }
    for (QWidget *field : std::initializer_list<QWidget *>{&ui->laserDeviceCombo, &ui->laserInterfaceCombo,
                                                           &ui->laserWavelengthEdit, &ui->laserStatusLabel})
        applyRowChange(field, rows.laserRows);

    ui->laserInterfaceCombo.setCurrentIndex(rows.interfaceIndex);
    if (rows.storedLaser >= 0)
        store->setLaser(rows.storedLaser);
    if (rows.storeInterfaceMember)
        laserState.laserInterface = rows.storedLaser;
    if (rows.laserDevices == PanelPresetRows::DevicesManualOnly) {
        ui->laserDeviceCombo.clear();
        ui->laserDeviceCombo.addItem(QStringLiteral("Manual Laser"));
        ui->laserDeviceCombo.setCurrentIndex(0);
    } else if (rows.laserDevices == PanelPresetRows::DevicesHidden) {
        ui->laserDeviceCombo.hide();
    }
    if (rows.setsLaserReady)
        laserState.laserReady = true;
    // The window's processing panel takes the preset's normalisation itself; the log keeps
    // the panel's line of it.
    if (rows.noNormalisation)
        qDebug() << "NormalizationType:" << 5;
    applyRowChange(&ui->shutterCombo, rows.shutterRow);
    if (rows.expectedIntensity == Change::Hide)
        ui->expectedIntensitySpin.hide();
    else if (rows.expectedIntensity == Change::Show)
        ui->expectedIntensitySpin.show();

    modeHost->applyLightPreset(int(preset));
}

void DevicePanelLightControls::connectLightControls()
{
    QObject::connect(&ui->tungstenOnRadio, &QRadioButton::toggled, &panel, [this](bool on) {
        if (on)
            switchLamp(panel, true);
    });
    QObject::connect(&ui->tungstenOffRadio, &QRadioButton::toggled, &panel, [this](bool on) {
        if (on)
            switchLamp(panel, false);
    });
    QObject::connect(&ui->laserOnRadio, &QRadioButton::toggled, &panel, [this](bool on) { setLaserOn(on); });
    QObject::connect(&ui->laserOffRadio, &QRadioButton::toggled, &panel, [this](bool off) { setLaserOff(off); });
    QObject::connect(&ui->laserAutoRadio, &QRadioButton::toggled, &panel, [this](bool on) {
        if (!on || refusedWhileAcquiring(panel))
            return;
        laserState.laserSwitchMode = CollectThread::LaserAuto;
        if (!laserState.laserReady && !laserHeldOn())
            return;
        switchLaserOff(ConfigManager::getInstance()->getLaser(), 0.0);
        enableReferenceActions(panel);
    });
    QObject::connect(&ui->laserWavelengthEdit, &QLineEdit::textChanged, &panel, [this] { setLaserLength(); });
    QObject::connect(&ui->laserPowerSpin, qOverload<int>(&QSpinBox::valueChanged), &panel, [this](int value) {
        const uint16_t level = panel.getLaserPower();
        ConfigManager *store = ConfigManager::getInstance();
        store->setLaserPowerGear(laserPowerGear(value), QString());
        store->setLaserPower(value, QString());
        if (ui->laserAutoRadio.isChecked()) {
            panel.session().threadSettings().setLaserPower(level);
            return;
        }
        if (!ui->laserOnRadio.isChecked())
            return;
        const int laser = store->getLaser();
        if (laser == LaserInterfaceOnBoard && ui->deviceCombo.count() == 0) {
            noLaserFound(&panel);
            return;
        }
        // "激光常亮" still shows: a laser whose level change stopped it goes on again at the new level.
        if (panel.session().lights().changeLightPower(laser, level))
            switchLaserOn(laser, level);
    });
    QObject::connect(&ui->laserInterfaceCombo, qOverload<int>(&QComboBox::currentIndexChanged), &panel, [this](int index) {
        if (laserState.updatingLaserList || refusedWhileAcquiring(panel))
            return;
        laserState.laserInterface = index;
        ConfigManager *store = ConfigManager::getInstance();
        if (panel.workbenchState().chosenRunningMode() != RUNNING_MODE_RAMAN)
            return;
        // A laser left on through the old interface would be out of reach after the change.
        if (laserHeldOn())
            switchLaserOff(store->getLaser(), 1.0);
        ui->laserStatusLabel.setText(DevicePanel::tr("未连接"));
        const int row = ui->laserInterfaceCombo.currentIndex();
        if (row >= LaserInterfaceOnBoard && row <= LaserInterfaceManual)
            store->setLaser(row);
        panel.scanDevices();
    });
    QObject::connect(&ui->onlineLampOnRadio, &QRadioButton::clicked, &panel, [this] { ControlTungstenLampSwitch_one(&ui->onlineLampOnRadio); });
    QObject::connect(&ui->onlineLampOffRadio, &QRadioButton::clicked, &panel, [this] { ControlTungstenLampSwitch_one(&ui->onlineLampOffRadio); });
    QObject::connect(&ui->offlineLampOnRadio, &QRadioButton::clicked, &panel, [this] { ControlTungstenLampSwitch_two(&ui->offlineLampOnRadio); });
    QObject::connect(&ui->offlineLampOffRadio, &QRadioButton::clicked, &panel, [this] { ControlTungstenLampSwitch_two(&ui->offlineLampOffRadio); });
    QObject::connect(&ui->ledModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), &panel, [this](int index) {
        ConfigManager::getInstance()->setLaser(LaserInterfaceLed);
        ui->ledBrightnessSpin.setEnabled(index != 0);
        panel.session().spectrometers().writes().setLed(selectedKey(panel), uint8_t(index == 1 ? 1 : 0),
                                              uint16_t(ui->ledBrightnessSpin.value()));
    });
    QObject::connect(&ui->ledBrightnessSpin, qOverload<int>(&QSpinBox::valueChanged), &panel, [this](int value) {
        panel.session().spectrometers().writes().setLed(
            selectedKey(panel), uint8_t(ui->ledModeCombo.currentIndex() == 1 ? 1 : 0), uint16_t(qBound(0, value, 65535)));
    });
}

void DevicePanelLightControls::setLaserLength()
{
    const QString text = ui->laserWavelengthEdit.text();
    if (!LogWidget::isNumeric(text)) {
        Prompter::instance()->information(&panel, DevicePanel::tr("参数错误"), DevicePanel::tr("激光器波长参数错误"), QMessageBox::Ok);
        return;
    }
    const double w = text.toDouble();
    const int maximum = laserPowerMaximum(w);
    const int value = std::min(maximum, ui->laserPowerSpin.value());
    ui->laserPowerSpin.setRange(1, maximum);
    ui->laserPowerSpin.setValue(value);
    laserState.laserWavelength = w;
    ConfigManager::getInstance()->setLaserWavelength(w, QString());
    lightHost->setSerialLaserExcitation(w);
}

// ---- the laser list and what others read of the laser group ----------------------------------

void DevicePanelLightControls::updateLaserDevice(QStringList entries)
{
    laserState.updatingLaserList = true;
    ui->laserDeviceCombo.clear();
    ConfigManager *store = ConfigManager::getInstance();
    const bool ledRowVisible = !ui->ledLabel.isHidden();
    LaserListOutcome outcome =
        laserListOutcome(entries, ui->deviceCombo.count() > 0, ledRowVisible, store->getLaser());
    // The stand-in the scan lists when it found no spectrometer has no laser inside that could be
    // connected; its simulated acquisitions still run as with one.
    if (outcome.interfaceIndex == LaserInterfaceOnBoard && ui->deviceCombo.count() > 0
        && ui->deviceCombo.itemText(0) == QLatin1String("Simulated Spectrometer"))
        outcome.status = DevicePanel::tr("未连接");
    if (outcome.laserSetting >= 0)
        store->setLaser(outcome.laserSetting);
    ui->laserInterfaceCombo.setCurrentIndex(outcome.interfaceIndex);
    ui->laserStatusLabel.setText(outcome.status);
    // A laser the scan sent an off that it did not confirm is not shown as simply connected.
    laserState.offNotConfirmed = laserState.scanOffNotConfirmed && outcome.present;
    laserState.scanOffNotConfirmed = false;
    if (laserState.offNotConfirmed)
        showLaserOffNotConfirmed(false);
    laserState.laserReady = outcome.present;
    for (QRadioButton *radio : {&ui->laserAutoRadio, &ui->laserOnRadio, &ui->laserOffRadio})
        radio->setEnabled(outcome.present);
    if (outcome.present) {
        ui->laserAutoRadio.setChecked(true);
    } else {
        ui->laserOffRadio.setChecked(true);
    }
    ui->laserDeviceCombo.addItems(outcome.items);

    ui->laserInterfaceCombo.setEnabled(true);
    const int maximum = laserPowerMaximum(ui->laserWavelengthEdit.text().toDouble());
    const int value = std::min(maximum, ui->laserPowerSpin.value());
    ui->laserPowerSpin.setRange(1, maximum);
    ui->laserPowerSpin.setValue(value);
    laserState.updatingLaserList = false;
}

int DevicePanelLightControls::listedLaserCount() const
{
    return ui ? ui->laserDeviceCombo.count() : 0;
}

int DevicePanelLightControls::chosenLaserInterface() const
{
    return ui ? ui->laserInterfaceCombo.currentIndex() : -1;
}

int DevicePanelLightControls::laserPowerSetting() const
{
    return ui ? ui->laserPowerSpin.value() : 0;
}

bool DevicePanelLightControls::laserSwitchedOff() const
{
    return ui && ui->laserOffRadio.isChecked();
}

double DevicePanelLightControls::excitationWavelength() const
{
    return laserState.laserWavelength;
}

void DevicePanelLightControls::bind(const LightControlWidgets &widgets)
{
    ui = std::make_unique<const LightControlWidgets>(widgets);
}

void DevicePanelLightControls::startUnconnected()
{
    laserState.laserSwitchMode = CollectThread::LaserAuto;
    laserState.laserReady = false;
}

void DevicePanelLightControls::showExcitationWavelength(double nm)
{
    laserState.laserWavelength = nm;
    ui->laserWavelengthEdit.setText(QString::number(nm, 'g', 6));
}

void DevicePanelLightControls::noteScanOffNotConfirmed()
{
    laserState.scanOffNotConfirmed = true;
}

void DevicePanelLightControls::switchOffWithSpectrometerLost()
{
    // A laser held on for a spectrometer that is gone has nobody left to switch it off.
    if (!laserHeldOn())
        return;
    switchLaserOff(ConfigManager::getInstance()->getLaser(), 1.0);
    const QSignalBlocker autoBlocker(ui->laserAutoRadio);
    const QSignalBlocker onBlocker(ui->laserOnRadio);
    const QSignalBlocker offBlocker(ui->laserOffRadio);
    ui->laserOffRadio.setChecked(true);
    laserState.laserSwitchMode = CollectThread::LaserHeld;
}

bool DevicePanelLightControls::laserReady() const
{
    return laserState.laserReady;
}

int DevicePanelLightControls::laserSwitching() const
{
    return laserState.laserSwitchMode;
}
