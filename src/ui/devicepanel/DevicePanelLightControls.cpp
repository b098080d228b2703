// The device panel's light sources: the laser group (interface, wavelength, power, on / off /
// automatic), the tungsten lamps, the onboard LED, the shutter choice and the light presets of the
// running modes.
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
    if (!panel.session().acquisitionRunning())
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
DeviceAnswer DevicePanel::switchLaserOn(int laser, int level)
{
    if (laser == LaserInterfaceOnBoard && listedDeviceCount() == 0) {
        noLaserFound(this);
        return DeviceAnswer::noDevice();
    }
    const DeviceAnswer answer = session().lights().switchLightOn(laser, level);
    if (answer.kind == DeviceAnswer::NoDevice) {
        if (laser != LaserInterfaceOnBoard && laser != LaserInterfaceManual && !isDeviceLaser(laser))
            laserState.laserReady = false;
        noLaserFound(this);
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

DeviceAnswer DevicePanel::switchLaserOff(int laser, double usbPower)
{
    const DeviceAnswer answer = deviceSession->lights().switchLightOff(laser, usbPower);
    if (answer.unconfirmed) {
        showLaserOffNotConfirmed(true);
    } else if (answer.offConfirmed && laserState.offNotConfirmed) {
        // An off the laser confirmed ends the doubt an earlier one left.
        laserState.offNotConfirmed = false;
        laserUi.laserStatusLabel->setText(laserState.laserReady ? tr("已连接") : tr("未连接"));
    }
    return answer;
}

void DevicePanel::showLaserOffNotConfirmed(bool tip)
{
    laserState.offNotConfirmed = true;
    laserUi.laserStatusLabel->setText(tr("关闭未确认"));
    if (tip)
        hosts.chrome->showTip(tr("已向激光器发送关闭命令，但激光器没有确认"), LaserOffNotConfirmedTipMs);
}

bool DevicePanel::laserHeldOn() const
{
    return deviceSession->lights().lightHeldOn();
}

void DevicePanel::setLaserOff(bool off)
{
    // A rebuilt laser list ticks "激光关闭" by itself; that is no operator's choice.
    if (!off || laserState.updatingLaserList)
        return;
    // "激光关闭" is always honoured: a running acquisition is stopped first, with a bound, so the
    // laser is not switched under it.
    // A device scan is not stopped: it lists what it finds and its end sets the actions, which
    // a finished acquisition's would enable with no spectrometer listed. It is waited for as an
    // acquisition is, so the off does not reach a laser the scan is opening.
    if (deviceSession->acquisitionRunning()) {
        const bool scan = deviceSession->scanRunning();
        if (!scan)
            stopCollect();
        waitForCollectStop(FixedWaits::ms(LaserOffStopWaitMs));
        if (!scan)
            hosts.chrome->collectFinished();
    }
    {
        const QSignalBlocker autoBlocker(laserUi.laserAutoRadio);
        const QSignalBlocker onBlocker(laserUi.laserOnRadio);
        const QSignalBlocker offBlocker(laserUi.laserOffRadio);
        laserUi.laserOffRadio->setChecked(true);
    }
    laserState.laserSwitchMode = CollectThread::LaserHeld;
    // Sent whatever the laser list said: a laser switched on through the spectrometer never set
    // laserReady, and an off command to a laser that is already off does no harm.
    switchLaserOff(ConfigManager::getInstance()->getLaser(), 1.0);
    if (laserHeldOn()) {
        // Refused: the laser is still on, and the switch says so; the next way out that ticks
        // "激光关闭" sends the off again.
        const QSignalBlocker onBlocker(laserUi.laserOnRadio);
        const QSignalBlocker offBlocker(laserUi.laserOffRadio);
        laserUi.laserOnRadio->setChecked(true);
    }
    if (laserState.laserReady)
        enableReferenceActions(*this);
}

void DevicePanel::setLaserOn(bool on)
{
    if (!on || refusedWhileAcquiring(*this))
        return;
    laserState.laserSwitchMode = CollectThread::LaserHeld;
    const uint16_t level = getLaserPower();
    if (switchLaserOn(ConfigManager::getInstance()->getLaser(), level).kind != DeviceAnswer::Accepted)
        return;
    enableReferenceActions(*this);
}

// ---- lamps, LED and shutter --------------------------------------------------------------------

namespace {
void switchLamp(DevicePanel &panel, bool open)
{
    if (panel.remoteHost().clientConnected()) {
        panel.remoteHost().sendLampSwitch(open);
        return;
    }
    panel.session().spectrometers().setPin(selectedKey(panel), 1, open ? 1 : 0);
}
} // namespace

void DevicePanel::ControlTungstenLampSwitch_one()
{
    const QObject *from = sender();
    if (from == hiddenUi.onlineLampOnRadio)
        deviceSession->spectrometers().setPin(selectedKey(*this), 1, 1);
    else if (from == hiddenUi.onlineLampOffRadio)
        deviceSession->spectrometers().setPin(selectedKey(*this), 1, 0);
}

void DevicePanel::ControlTungstenLampSwitch_two()
{
    const QObject *from = sender();
    if (from == hiddenUi.offlineLampOnRadio)
        deviceSession->spectrometers().setPin(selectedKey(*this), 2, 1);
    else if (from == hiddenUi.offlineLampOffRadio)
        deviceSession->spectrometers().setPin(selectedKey(*this), 2, 0);
}

void DevicePanel::setShutterInterface(int index)
{
    if (index < ShutterNone || index > ShutterExternalSerial)
        return;
    deviceSession->threadSettings().setShutterInterface(index);
}

// ---- presets -------------------------------------------------------------------------------------

void DevicePanel::switchToLedMode()
{
    applyLightPreset(LightPresetLed);
}

void DevicePanel::applyLightPreset(LightPreset preset)
{
    const PanelPresetRows rows = panelPresetRows(preset);
    ConfigManager *store = ConfigManager::getInstance();

    // The radio's slot switches a laser that was left on off, through the interface still in force.
    (rows.autoRadioChecked ? laserUi.laserAutoRadio : laserUi.laserOffRadio)->setChecked(true);
    for (QRadioButton *radio : {laserUi.laserAutoRadio, laserUi.laserOnRadio, laserUi.laserOffRadio})
        radio->setEnabled(rows.radiosEnabled);
    laserState.laserSwitchMode = rows.laserSwitchMode;
    if (rows.radioTexts == PanelPresetRows::LaserTexts) {
        laserUi.laserOnRadio->setText(tr("激光常亮"));
        laserUi.laserOffRadio->setText(tr("激光关闭"));
        laserUi.laserAutoRadio->setText(tr("激光自动"));
    } else if (rows.radioTexts == PanelPresetRows::LedTexts) {
        laserUi.laserOnRadio->setText(tr("开LED"));
        laserUi.laserOffRadio->setText(tr("关LED"));
        laserUi.laserAutoRadio->setText(tr("LED自动"));
    }

    if (QGroupBox *group = groupOf(laserUi.laserDeviceCombo)) {
        group->setVisible(rows.groupShown);
        if (!rows.groupTitle.isEmpty())
            group->setTitle(rows.groupTitle);
    }
    for (QWidget *field : std::initializer_list<QWidget *>{laserUi.laserDeviceCombo, laserUi.laserInterfaceCombo,
                                                           laserUi.laserWavelengthEdit, laserUi.laserStatusLabel})
        applyRowChange(field, rows.laserRows);

    laserUi.laserInterfaceCombo->setCurrentIndex(rows.interfaceIndex);
    if (rows.storedLaser >= 0)
        store->setLaser(rows.storedLaser);
    if (rows.storeInterfaceMember)
        laserState.laserInterface = rows.storedLaser;
    if (rows.laserDevices == PanelPresetRows::DevicesManualOnly) {
        laserUi.laserDeviceCombo->clear();
        laserUi.laserDeviceCombo->addItem(QStringLiteral("Manual Laser"));
        laserUi.laserDeviceCombo->setCurrentIndex(0);
    } else if (rows.laserDevices == PanelPresetRows::DevicesHidden) {
        laserUi.laserDeviceCombo->hide();
    }
    if (rows.setsLaserReady)
        laserState.laserReady = true;
    // The window's processing panel takes the preset's normalisation itself; the log keeps
    // the panel's line of it.
    if (rows.noNormalisation)
        qDebug() << "NormalizationType:" << 5;
    applyRowChange(spectrometerUi.shutterCombo, rows.shutterRow);
    if (rows.expectedIntensity == Change::Hide)
        spectrometerUi.expectedIntensitySpin->hide();
    else if (rows.expectedIntensity == Change::Show)
        spectrometerUi.expectedIntensitySpin->show();

    hosts.modes->applyLightPreset(int(preset));
}

void DevicePanel::connectLightControls()
{
    connect(hiddenUi.tungstenOnRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            switchLamp(*this, true);
    });
    connect(hiddenUi.tungstenOffRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            switchLamp(*this, false);
    });
    connect(laserUi.laserOnRadio, &QRadioButton::toggled, this, &DevicePanel::setLaserOn);
    connect(laserUi.laserOffRadio, &QRadioButton::toggled, this, &DevicePanel::setLaserOff);
    connect(laserUi.laserAutoRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (!on || refusedWhileAcquiring(*this))
            return;
        laserState.laserSwitchMode = CollectThread::LaserAuto;
        if (!laserState.laserReady && !laserHeldOn())
            return;
        switchLaserOff(ConfigManager::getInstance()->getLaser(), 0.0);
        enableReferenceActions(*this);
    });
    connect(laserUi.laserWavelengthEdit, &QLineEdit::textChanged, this, &DevicePanel::setLaserLength);
    connect(laserUi.laserPowerSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        const uint16_t level = getLaserPower();
        ConfigManager *store = ConfigManager::getInstance();
        store->setLaserPowerGear(laserPowerGear(value), QString());
        store->setLaserPower(value, QString());
        if (laserUi.laserAutoRadio->isChecked()) {
            deviceSession->threadSettings().setLaserPower(level);
            return;
        }
        if (!laserUi.laserOnRadio->isChecked())
            return;
        const int laser = store->getLaser();
        if (laser == LaserInterfaceOnBoard && spectrometerUi.deviceCombo->count() == 0) {
            noLaserFound(this);
            return;
        }
        // "激光常亮" still shows: a laser whose level change stopped it goes on again at the new level.
        if (deviceSession->lights().changeLightPower(laser, level))
            switchLaserOn(laser, level);
    });
    connect(laserUi.laserInterfaceCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (laserState.updatingLaserList || refusedWhileAcquiring(*this))
            return;
        laserState.laserInterface = index;
        ConfigManager *store = ConfigManager::getInstance();
        if (workbench.chosenRunningMode() != RUNNING_MODE_RAMAN)
            return;
        // A laser left on through the old interface would be out of reach after the change.
        if (laserHeldOn())
            switchLaserOff(store->getLaser(), 1.0);
        laserUi.laserStatusLabel->setText(tr("未连接"));
        const int row = laserUi.laserInterfaceCombo->currentIndex();
        if (row >= LaserInterfaceOnBoard && row <= LaserInterfaceManual)
            store->setLaser(row);
        scanDevices();
    });
    connect(hiddenUi.onlineLampOnRadio, &QRadioButton::clicked, this, &DevicePanel::ControlTungstenLampSwitch_one);
    connect(hiddenUi.onlineLampOffRadio, &QRadioButton::clicked, this, &DevicePanel::ControlTungstenLampSwitch_one);
    connect(hiddenUi.offlineLampOnRadio, &QRadioButton::clicked, this, &DevicePanel::ControlTungstenLampSwitch_two);
    connect(hiddenUi.offlineLampOffRadio, &QRadioButton::clicked, this, &DevicePanel::ControlTungstenLampSwitch_two);
    connect(spectrometerUi.ledModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        ConfigManager::getInstance()->setLaser(LaserInterfaceLed);
        spectrometerUi.ledBrightnessSpin->setEnabled(index != 0);
        deviceSession->spectrometers().setLed(selectedKey(*this), uint8_t(index == 1 ? 1 : 0),
                                              uint16_t(spectrometerUi.ledBrightnessSpin->value()));
    });
    connect(spectrometerUi.ledBrightnessSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        deviceSession->spectrometers().setLed(
            selectedKey(*this), uint8_t(spectrometerUi.ledModeCombo->currentIndex() == 1 ? 1 : 0), uint16_t(qBound(0, value, 65535)));
    });
}

void DevicePanel::setLaserLength()
{
    const QString text = laserUi.laserWavelengthEdit->text();
    if (!LogWidget::isNumeric(text)) {
        Prompter::instance()->information(this, tr("参数错误"), tr("激光器波长参数错误"), QMessageBox::Ok);
        return;
    }
    const double w = text.toDouble();
    const int maximum = laserPowerMaximum(w);
    const int value = std::min(maximum, laserUi.laserPowerSpin->value());
    laserUi.laserPowerSpin->setRange(1, maximum);
    laserUi.laserPowerSpin->setValue(value);
    laserState.laserWavelength = w;
    ConfigManager::getInstance()->setLaserWavelength(w, QString());
    hosts.lights->setSerialLaserExcitation(w);
}
