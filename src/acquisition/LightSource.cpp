// The adapters of the light-source seam, one per laser interface, and the one
// factory that picks them. The laser drivers stay the back ends; every driver
// call runs under the driver's lock.
#include "LightSource.h"

#include "LaserSerialPortDriver.h"
#include "SerialLaserDriver.h"
#include "SerialSpectrometer.h"
#include "SpectrometerManager.h"
#include "UsbLaserDriver.h"
#include "WorkbenchCodes.h"

#include <QCoreApplication>
#include <QDebug>

#include <string>

std::recursive_mutex &usbLaserLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex &laserSerialPortLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex &serialLaserLock()
{
    static std::recursive_mutex lock;
    return lock;
}

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("LightSource", source);
}

const char *const UsbLaserName = QT_TRANSLATE_NOOP("LightSource", "USB激光器");
const char *const SerialPortLaserName = QT_TRANSLATE_NOOP("LightSource", "串口激光器");
const char *const UsbToSerialLaserName = QT_TRANSLATE_NOOP("LightSource", "USB转串口激光器");

// Remembers whether the last command switched the light off, so closing does
// not repeat a switch-off that has just happened.
class TrackedLightSource : public LightSource
{
public:
    void switchOn(int power) final
    {
        knownOff = false;  // a switch-on that half happened still counts as on
        setEmission(true, power);
    }
    void switchOff() final
    {
        setEmission(false, 0);
        knownOff = true;
    }

protected:
    virtual void setEmission(bool on, int power) = 0;
    bool knownOff = false;
};

// The spectrometer's own laser, or the serial spectrometer's while it is connected.
class OnBoardLaser : public TrackedLightSource
{
public:
    explicit OnBoardLaser(const LightSourceContext &context) : context(context) {}
    QString name() const override { return text("光谱仪内置激光器"); }
    bool carriedBySpectrometer() const override { return true; }
    void close() override
    {
        if (!knownOff)
            switchOff();
    }

protected:
    void setEmission(bool on, int power) override
    {
        if (context.serialSpectrometerConnected && context.serialSpectrometerConnected()) {
            SerialSpectrometer *serial = SerialSpectrometer::getInstance();
            serial->setLaserSwitch(on ? 1 : 0);
            serial->setLaserPower(power);
            return;
        }
        SpectrometerManager *manager = SpectrometerManager::getInstance();
        const QString key = context.deviceKey ? context.deviceKey() : QString();
        manager->setLaserSwitch(key, on ? 1 : 0);
        manager->setLaserPower(key, power);
    }

private:
    const LightSourceContext context;
};

// The spectrometer's LED. The serial spectrometer has no LED: while it is
// connected its laser serves as the light.
class LedLight : public TrackedLightSource
{
public:
    explicit LedLight(const LightSourceContext &context) : context(context), serialLaser(context) {}
    QString name() const override { return text("光谱仪LED光源"); }
    bool carriedBySpectrometer() const override { return true; }
    void close() override
    {
        if (!knownOff)
            switchOff();
    }

protected:
    void setEmission(bool on, int power) override
    {
        if (context.serialSpectrometerConnected && context.serialSpectrometerConnected()) {
            on ? serialLaser.switchOn(power) : serialLaser.switchOff();
            return;
        }
        const QString key = context.deviceKey ? context.deviceKey() : QString();
        SpectrometerManager::getInstance()->setLEDLightState(key, on ? 1 : 0);
    }

private:
    const LightSourceContext context;
    OnBoardLaser serialLaser;
};

// A light fired with every read through the spectrometer's trigger mode (1 on,
// 0 off), only while the xenon-flash box is ticked. It burns only during a
// triggered read, so the mode is left as the run set it.
class TriggerFiredLight : public LightSource
{
public:
    explicit TriggerFiredLight(const LightSourceContext &context) : context(context) {}
    QString name() const override { return text("触发闪光光源"); }
    bool carriedBySpectrometer() const override { return true; }
    bool burnsUntilSwitchedOff() const override { return false; }
    void switchOn(int) override { setMode(1); }
    void switchOff() override { setMode(0); }
    void close() override {}

private:
    void setMode(int mode)
    {
        if (!context.xenonFlashBoxChecked || !context.xenonFlashBoxChecked())
            return;
        const QString key = context.deviceKey ? context.deviceKey() : QString();
        SpectrometerManager::getInstance()->setTriggerMode(key, mode);
    }

    const LightSourceContext context;
};

// The USB laser library, device 0. Its close sets the power to 0 and ends
// emission before it releases the device.
class UsbLaser : public LightSource
{
public:
    explicit UsbLaser(UsbLaserDriver *driver) : driver(driver) {}
    QString name() const override { return text(UsbLaserName); }
    void open() override
    {
        std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
        driver->openDevice(0);
    }
    void switchOn(int power) override { setEmission(true, power); }
    void switchOff() override { setEmission(false, 0); }
    void close() override
    {
        std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
        driver->closeDevice(0, true);
    }

private:
    void setEmission(bool on, int power)
    {
        std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
        driver->setEnable(0, on);
        driver->setPower(0, double(power));
    }

    UsbLaserDriver *const driver;
};

// The laser on a serial port: a closed port is found by a scan of every port
// before a switch and stays open; its close sends emission off first.
class SerialPortLaser : public LightSource
{
public:
    explicit SerialPortLaser(LaserSerialPortDriver *driver) : driver(driver) {}
    QString name() const override { return text(SerialPortLaserName); }
    void open() override
    {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        int state = 0;
        driver->scanPorts(&state, std::string());
    }
    void switchOn(int power) override { setEmission(true, power); }
    void switchOff() override { setEmission(false, 0); }
    void close() override
    {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        driver->switchOffAndClose();
    }

private:
    void setEmission(bool on, int power)
    {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        // The driver reports through it; nothing here reads it.
        int state = 0;
        if (!driver->isPortOpen())
            driver->scanPorts(&state, std::string());
        driver->setEmission(&state, on);
        driver->setPower(&state, power);
    }

    LaserSerialPortDriver *const driver;
};

// The USB-to-serial laser in slot 0: a closed slot is opened before a switch
// and stays open; an open slot is switched off before it is closed.
class UsbToSerialLaser : public TrackedLightSource
{
public:
    explicit UsbToSerialLaser(SerialLaserDriver *driver) : driver(driver) {}
    QString name() const override { return text(UsbToSerialLaserName); }
    void open() override
    {
        std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
        driver->openDevice(0);
    }
    void close() override
    {
        std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
        if (!driver->isDeviceOpen(0))
            return;  // a slot that is not open emits nothing and has nothing to release
        if (!knownOff)
            driver->setLaserEnable(0, false);
        driver->closeDevice(0);
    }

protected:
    void setEmission(bool on, int power) override
    {
        std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
        if (!driver->isDeviceOpen(0))
            driver->openDevice(0);
        driver->setLaserEnable(0, on);
        driver->setLaserPower(0, double(power));
    }

private:
    SerialLaserDriver *const driver;
};

// A laser of an interface whose driver this program lacks: it is never
// switched, and exists() tells the acquisition so.
class MissingLaser : public LightSource
{
public:
    explicit MissingLaser(QString laserName) : laserName(std::move(laserName)) {}
    bool exists() const override { return false; }
    QString name() const override { return laserName; }
    void switchOn(int) override {}
    void switchOff() override {}
    void close() override {}

private:
    const QString laserName;
};

// Manual and unknown interfaces: there is nothing to switch.
class NoLight : public LightSource
{
public:
    QString name() const override { return text("手动激光器"); }
    void switchOn(int) override { reportType(); }
    void switchOff() override { reportType(); }
    void close() override {}

private:
    static void reportType() { qDebug() << "激光器类型错误。"; }
};

} // namespace

std::unique_ptr<LightSource> createLightSource(int laserInterface, const LightSourceContext &context)
{
    const LaserDrivers &drivers = context.drivers;
    switch (laserInterface) {
    case LaserInterfaceOnBoard:
        return std::make_unique<OnBoardLaser>(context);
    case LaserInterfaceLed:
        return std::make_unique<LedLight>(context);
    case LaserInterfaceTriggerFired:
        return std::make_unique<TriggerFiredLight>(context);
    case LaserInterfaceUsb:
        if (!drivers.usbLaser)
            return std::make_unique<MissingLaser>(text(UsbLaserName));
        return std::make_unique<UsbLaser>(drivers.usbLaser);
    case LaserInterfaceSerialPort:
        if (!drivers.laserSerialPort)
            return std::make_unique<MissingLaser>(text(SerialPortLaserName));
        return std::make_unique<SerialPortLaser>(drivers.laserSerialPort);
    case LaserInterfaceUsbToSerial:
        if (!drivers.serialLaser)
            return std::make_unique<MissingLaser>(text(UsbToSerialLaserName));
        return std::make_unique<UsbToSerialLaser>(drivers.serialLaser);
    default:
        return std::make_unique<NoLight>();
    }
}
