// The adapters of the light-source seam, one per laser interface, and the one
// factory that picks them. The laser drivers stay the back ends; every driver
// call runs under the driver's lock.
#include "acquisition/LightSource.h"

#include "acquisition/LaserSerialPortDriver.h"
#include "acquisition/SerialLaserDriver.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "acquisition/UsbLaserDriver.h"
#include "app/WorkbenchCodes.h"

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

HeldSwitch LightSource::holdOn(int)
{
    return HeldSwitch::notFound();
}

HeldSwitch LightSource::releaseHeld(double)
{
    return {};
}

HeldPowerChange LightSource::changeHeldPower(int)
{
    return HeldPowerChange::NotHeld;
}

FoundEmission LightSource::switchOffFoundEmission()
{
    return {};
}

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("LightSource", source);
}

// Bytes as the log shows what a device answered: hex pairs, or "nothing".
QString bytesText(const std::string &bytes)
{
    if (bytes.empty())
        return QStringLiteral("nothing");
    return QString::fromLatin1(QByteArray::fromStdString(bytes).toHex(' '));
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
    bool switchedThroughADevice() const override { return true; }
    explicit OnBoardLaser(const LightSourceContext &context) : context(context) {}
    QString name() const override { return text("光谱仪内置激光器"); }
    bool carriedBySpectrometer() const override { return true; }
    void close() override
    {
        if (!knownOff)
            switchOff();
    }
    // The spectrometer reports its laser's switch: a laser found on is switched off (level 0 too),
    // confirmed by the spectrometer taking the switch. The serial spectrometer's laser is not read.
    FoundEmission switchOffFoundEmission() override
    {
        const QString key = deviceKey();
        if (serialConnected() || key.isEmpty())
            return {};
        SpectrometerManager *manager = SpectrometerManager::getInstance();
        FoundEmission found;
        found.state = manager->getLaserState(key) == 1 ? FoundEmission::On : FoundEmission::Off;
        if (found.state == FoundEmission::On) {
            found.sent = QStringLiteral("laser switch 0 to ") + key;
            const int answer = manager->setLaserSwitch(key, 0);
            manager->setLaserPower(key, 0);
            const HeldSwitch off = readAfterOff(answer);
            found.confirmed = off.confirmed;
            found.reply = off.reply;
        }
        return found;
    }
    // The switch the spectrometer took is read back: a laser that still reports itself on is not off.
    HeldSwitch checkOff() override
    {
        if (serialConnected()) {
            if (!lastOffTaken)
                return HeldSwitch::unconfirmed(QStringLiteral("laser switch 0 to the serial spectrometer"),
                                               QStringLiteral("not taken"));
            return {};
        }
        return readAfterOff(lastOffAnswer);
    }
    // The level follows a switch-on the spectrometer took; a switch-off sends the level 0 whatever
    // the switch answered. A key the manager no longer holds answers nothing to refuse (its loss
    // is reported apart).
    HeldSwitch holdOn(int power) override
    {
        if (serialConnected()) {
            setEmission(true, power);
            return {};
        }
        SpectrometerManager *manager = SpectrometerManager::getInstance();
        const QString key = deviceKey();
        const int answer = manager->setLaserSwitch(key, 1);
        if (refusal(answer))
            return HeldSwitch::refused(answer);
        manager->setLaserPower(key, power);
        return {};
    }
    // The laser stays on and takes the level.
    HeldPowerChange changeHeldPower(int power) override
    {
        if (serialConnected())
            SerialSpectrometer::getInstance()->setLaserPower(power);
        else
            SpectrometerManager::getInstance()->setLaserPower(deviceKey(), power);
        return HeldPowerChange::Taken;
    }
    HeldSwitch releaseHeld(double) override
    {
        if (serialConnected()) {
            SerialSpectrometer *serial = SerialSpectrometer::getInstance();
            const bool taken = serial->setLaserSwitch(0);
            serial->setLaserPower(0);
            if (!taken)
                return HeldSwitch::unconfirmed(QStringLiteral("laser switch 0 to the serial spectrometer"));
            return {};
        }
        SpectrometerManager *manager = SpectrometerManager::getInstance();
        const QString key = deviceKey();
        if (key.isEmpty())
            return HeldSwitch::notFound();
        const int answer = manager->setLaserSwitch(key, 0);
        manager->setLaserPower(key, 0);
        if (answer == SpectrometerReturnCodes::NoDevice)
            return HeldSwitch::notFound();
        if (refusal(answer))
            return HeldSwitch::refused(answer);
        return readAfterOff(answer);
    }

protected:
    void setEmission(bool on, int power) override
    {
        if (serialConnected()) {
            SerialSpectrometer *serial = SerialSpectrometer::getInstance();
            const bool taken = serial->setLaserSwitch(on ? 1 : 0);
            serial->setLaserPower(power);
            if (!on)
                lastOffTaken = taken;
            return;
        }
        SpectrometerManager *manager = SpectrometerManager::getInstance();
        const QString key = deviceKey();
        const int answer = manager->setLaserSwitch(key, on ? 1 : 0);
        manager->setLaserPower(key, power);
        if (!on)
            lastOffAnswer = answer;
    }

private:
    bool serialConnected() const { return context.serialSpectrometerConnected(); }
    QString deviceKey() const { return context.deviceKey(); }
    static bool refusal(int answer) { return answer != 0 && answer != SpectrometerReturnCodes::NoDevice; }

    // The spectrometer reports its laser's switch: an off it took is confirmed only when the
    // switch then reads off.
    HeldSwitch readAfterOff(int switchAnswer) const
    {
        const QString sent = QStringLiteral("laser switch 0 to ") + deviceKey();
        if (switchAnswer != 0)
            return HeldSwitch::unconfirmed(sent, QStringLiteral("answer %1").arg(switchAnswer));
        if (SpectrometerManager::getInstance()->getLaserState(deviceKey()) == 1)
            return HeldSwitch::unconfirmed(sent, QStringLiteral("taken, but the laser state read after it is 1 (on)"));
        HeldSwitch done;
        done.sent = sent;
        done.reply = QStringLiteral("taken (answer 0), the laser state read after it is off");
        return done;
    }

    const LightSourceContext &context;
    int lastOffAnswer = 0;
    bool lastOffTaken = true;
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
        if (context.serialSpectrometerConnected()) {
            on ? serialLaser.switchOn(power) : serialLaser.switchOff();
            return;
        }
        SpectrometerManager::getInstance()->setLEDLightState(context.deviceKey(), on ? 1 : 0);
    }

private:
    const LightSourceContext &context;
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
        if (!context.xenonFlashBoxChecked())
            return;
        SpectrometerManager::getInstance()->setTriggerMode(context.deviceKey(), mode);
    }

    const LightSourceContext &context;
};

// The USB laser library, device 0. Its close sets the power to 0 and ends
// emission before it releases the device.
class UsbLaser : public LightSource
{
public:
    bool switchedThroughADevice() const override { return true; }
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
    // The library says done when the laser answered the off; the laser's status byte has no
    // meaning this program can rely on, so nothing more is read.
    HeldSwitch checkOff() override
    {
        if (lastOffResult != 0)
            return HeldSwitch::unconfirmed(offCommand(), QStringLiteral("result %1").arg(lastOffResult));
        return {};
    }
    // Released without the switch-off, the laser keeps emitting.
    HeldSwitch holdOn(int power) override
    {
        std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
        if (driver->enumerateDevices() <= 0)
            return HeldSwitch::notFound();
        driver->openDevice(0);
        driver->setEnable(0, true);
        driver->setPower(0, double(power));
        driver->closeDevice(0, false);
        return {};
    }
    // Opened again to be switched off: the level first, then emission off, then the closing
    // switch-off.
    HeldSwitch releaseHeld(double usbPower) override
    {
        std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
        // A laser that cannot be opened is out of reach: nothing goes out.
        if (driver->openDevice(0) != 0)
            return HeldSwitch::notFound();
        driver->setPower(0, usbPower);
        const int result = driver->setEnable(0, false);
        driver->closeDevice(0, true);
        if (result != 0)
            return HeldSwitch::unconfirmed(offCommand(), QStringLiteral("result %1").arg(result));
        HeldSwitch done;
        done.sent = offCommand();
        done.reply = QStringLiteral("result 0 (the laser's reply arrived)");
        return done;
    }
    // The level is set on a device opened for it, whose closing switches the laser off.
    HeldPowerChange changeHeldPower(int power) override
    {
        std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
        driver->openDevice(0);
        driver->setPower(0, double(power));
        driver->closeDevice(0, true);
        return HeldPowerChange::SwitchOnAgain;
    }

private:
    void setEmission(bool on, int power)
    {
        std::lock_guard<std::recursive_mutex> guard(usbLaserLock());
        const int result = driver->setEnable(0, on);
        driver->setPower(0, double(power));
        if (!on)
            lastOffResult = result;
    }
    static QString offCommand() { return QStringLiteral("emission off (0xA2) to USB laser 0"); }

    UsbLaserDriver *const driver;
    int lastOffResult = 0;
};

// The laser on a serial port: a closed port is found by a scan of every port
// before a switch and stays open; its close sends emission off first.
//
// An off counts as confirmed only when the laser answers it with one of the emission command's
// own statuses (0 or 1; 2, 3, 4 and 7 are the laser's failure statuses, and a status the laser
// does not document is no answer either) and the state read after it says the laser does not
// emit (the query's status 0; status 1 means emitting).
class SerialPortLaser : public LightSource
{
public:
    bool switchedThroughADevice() const override { return true; }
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
    // The last off's answer, and the state read now.
    HeldSwitch checkOff() override
    {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        if (!driver->isPortOpen())
            return HeldSwitch::unconfirmed(offCommand(), QStringLiteral("the port is closed: nothing can be read"));
        return judgeOff(lastOffState, lastOffReply);
    }
    // Every port is scanned for the laser; the port stays open while it emits.
    HeldSwitch holdOn(int power) override
    {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        int state = -1;
        driver->scanPorts(&state, std::string());
        if (state != 0)
            return HeldSwitch::notFound();
        driver->setEmission(&state, true);
        driver->setPower(&state, power);
        return {};
    }
    // Only an open port reaches the laser. A closed one is opened again when an off on it went
    // unconfirmed (an acquisition's end, the scan or the operator's off closed it since): the
    // laser may still emit, so every later way out sends the off anew. Otherwise nothing is sent.
    HeldSwitch releaseHeld(double) override
    {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        if (!driver->isPortOpen()) {
            const std::string pending = driver->unconfirmedOffPort();
            if (pending.empty())
                return HeldSwitch::notFound();
            int state = NoState;
            driver->scanPorts(&state, pending);
            if (state != 0 || !driver->isPortOpen())
                return HeldSwitch::unconfirmed(
                    QStringLiteral("nothing (the line %1 of an off not confirmed earlier did not open again)")
                        .arg(QString::fromStdString(pending)),
                    QStringLiteral("nothing"));
        }
        const HeldSwitch answer = sendOff();
        driver->switchOffAndClose();
        return answer;
    }
    FoundEmission switchOffFoundEmission() override
    {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        const bool wasOpen = driver->isPortOpen();
        int state = NoState;
        if (!wasOpen) {
            driver->scanPorts(&state, std::string());
            if (state != 0)
                return {};
        }
        FoundEmission found;
        state = NoState;
        const int on = driver->queryState(&state);
        // Only a whole frame tells the state: a reply cut short or with its end missing leaves it
        // unread, and the off goes out.
        const bool read = state != NoLaserFrame && wholeFrame(driver->lastReply(), QueryReplySize);
        found.state = !read ? FoundEmission::Unread : on == 1 ? FoundEmission::On : FoundEmission::Off;
        if (found.offSent()) {
            const HeldSwitch off = sendOff();
            found.sent = off.sent;
            found.reply = off.reply;
            found.confirmed = off.confirmed;
        }
        if (!wasOpen)
            driver->switchOffAndClose();
        return found;
    }
    // The level is set with emission off.
    HeldPowerChange changeHeldPower(int power) override
    {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        int state = 0;
        driver->setEmission(&state, false);
        driver->setPower(&state, power);
        return HeldPowerChange::SwitchOnAgain;
    }

private:
    // The state before a call: no reply and a reply the driver does not map both differ from it.
    static constexpr int NoState = -2;
    // The state the driver gives when no laser frame came back.
    static constexpr int NoLaserFrame = -1;
    // The states the driver maps the emission command's own statuses 0 and 1 to.
    static constexpr int EmissionStatusZero = 42;
    static constexpr int EmissionStatusOne = 41;
    // The state the driver maps the query's status 0 (not emitting) to.
    static constexpr int QueryNotEmitting = 41;
    // 81 10 00 status data 81 11, and 81 10 02 status first(2) second(2) 81 11.
    static constexpr std::size_t EmissionReplySize = 7;
    static constexpr std::size_t QueryReplySize = 10;
    static QString offCommand() { return QStringLiteral("emission off (81 10 00 00 00 81 11)"); }

    // Emission off, its answer judged with a state read after it.
    HeldSwitch sendOff()
    {
        int state = NoState;
        driver->setEmission(&state, false);
        return judgeOff(state, driver->lastReply());
    }

    HeldSwitch judgeOff(int offState, const std::string &offReply)
    {
        const QString sent = offCommand() + QStringLiteral(", then the state query (81 10 02 02 81 11)");
        QString reply = QStringLiteral("off answered ") + bytesText(offReply);
        QString fault;
        if (offState == NoLaserFrame || offState == NoState)
            fault = offReply.empty() ? QStringLiteral("no reply to the off")
                                     : offState == NoLaserFrame ? QStringLiteral("the off's reply is no laser frame")
                                                                : QStringLiteral("the off's reply carries an unknown status");
        else if (offState != EmissionStatusZero && offState != EmissionStatusOne)
            fault = QStringLiteral("the off's reply carries a failure status");
        else if (!wholeFrame(offReply, EmissionReplySize))
            fault = QStringLiteral("the off's reply is no whole laser frame");
        int read = NoState;
        const int emitting = driver->queryState(&read);
        const std::string readReply = driver->lastReply();
        reply += QStringLiteral(", state read ") + bytesText(readReply);
        // Read even after a failed off: the log then says whether the laser still emits.
        if (fault.isEmpty() && emitting == 1)
            fault = QStringLiteral("the state read after the off says emitting");
        else if (fault.isEmpty() && read != QueryNotEmitting)
            fault = QStringLiteral("the state read after the off does not say \"not emitting\"");
        else if (fault.isEmpty() && !wholeFrame(readReply, QueryReplySize))
            fault = QStringLiteral("the state read after the off is no whole laser frame");
        // On record until an off is confirmed: the next way out opens the line again for it.
        driver->setOffUnconfirmed(!fault.isEmpty());
        if (fault.isEmpty()) {
            HeldSwitch done;
            done.sent = sent;
            done.reply = reply;
            return done;
        }
        return HeldSwitch::unconfirmed(sent, reply + QStringLiteral(": ") + fault);
    }

    // A whole reply frame: its length, the start 81 10 and the end 81 11. A reply cut short, one
    // with bytes too many, or one whose end is missing says nothing.
    static bool wholeFrame(const std::string &reply, std::size_t size)
    {
        return reply.size() == size && static_cast<unsigned char>(reply[0]) == 0x81 && reply[1] == 0x10
            && static_cast<unsigned char>(reply[size - 2]) == 0x81 && reply[size - 1] == 0x11;
    }

    void setEmission(bool on, int power)
    {
        std::lock_guard<std::recursive_mutex> guard(laserSerialPortLock());
        // The driver reports through it; only an off's answer is kept.
        int state = 0;
        if (!driver->isPortOpen())
            driver->scanPorts(&state, std::string());
        if (!on)
            state = NoState;
        driver->setEmission(&state, on);
        if (!on) {
            lastOffState = state;
            lastOffReply = driver->lastReply();
        }
        driver->setPower(&state, power);
    }

    LaserSerialPortDriver *const driver;
    int lastOffState = NoState;
    std::string lastOffReply;
};

// The USB-to-serial laser in slot 0: a closed slot is opened before a switch
// and stays open; an open slot is switched off before it is closed.
class UsbToSerialLaser : public TrackedLightSource
{
public:
    bool switchedThroughADevice() const override { return true; }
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
    // The module's acknowledgement of the last off (reply value 1); its state cannot be read.
    HeldSwitch checkOff() override
    {
        if (lastOffResult != 1)
            return HeldSwitch::unconfirmed(offCommand(), answerText(lastOffReply));
        return {};
    }
    // The slot stays open while the laser emits.
    HeldSwitch holdOn(int power) override
    {
        std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
        if (driver->openDevice(0) != 1)
            return HeldSwitch::notFound();
        driver->setLaserEnable(0, true);
        driver->setLaserPower(0, double(power));
        return {};
    }
    // The slot is opened for the off when it is not open: a laser left on by an earlier run, or
    // switched on before this program started, is in no slot this run opened.
    HeldSwitch releaseHeld(double) override
    {
        std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
        if (!driver->isDeviceOpen(0) && driver->openDevice(0) != 1)
            return HeldSwitch::notFound();
        const int answer = driver->setLaserEnable(0, false);
        const std::string reply = driver->lastReply();
        driver->closeDevice(0);
        if (answer != 1)
            return HeldSwitch::unconfirmed(offCommand(), answerText(reply));
        HeldSwitch done;
        done.sent = offCommand();
        done.reply = bytesText(reply);
        return done;
    }
    // The module's status byte carries no emission bit this program can rely on: the off goes
    // out once, and its acknowledgement confirms it.
    FoundEmission switchOffFoundEmission() override
    {
        std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
        const bool wasOpen = driver->isDeviceOpen(0);
        if (!wasOpen && driver->openDevice(0) != 1)
            return {};
        FoundEmission found;
        found.state = FoundEmission::Unread;
        found.sent = offCommand();
        found.confirmed = driver->setLaserEnable(0, false) == 1;
        if (!found.confirmed)
            found.reply = answerText(driver->lastReply());
        knownOff = found.confirmed;
        if (!wasOpen)
            driver->closeDevice(0);
        return found;
    }
    // The level comes with the switch-on.
    HeldPowerChange changeHeldPower(int) override { return HeldPowerChange::SwitchOnAgain; }

protected:
    void setEmission(bool on, int power) override
    {
        std::lock_guard<std::recursive_mutex> guard(serialLaserLock());
        if (!driver->isDeviceOpen(0))
            driver->openDevice(0);
        const int result = driver->setLaserEnable(0, on);
        if (!on) {
            lastOffResult = result;
            lastOffReply = driver->lastReply();
        }
        driver->setLaserPower(0, double(power));
    }

private:
    static QString offCommand() { return QStringLiteral("emission off (bd a2 be)"); }
    // Done is the reply value 1 (bd 01 be); any other value, or none, is no acknowledgement.
    static QString answerText(const std::string &reply)
    {
        return QStringLiteral("answered ") + bytesText(reply) + QStringLiteral(", not the acknowledgement bd 01 be");
    }

    SerialLaserDriver *const driver;
    int lastOffResult = 1;
    std::string lastOffReply;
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
    // The switch-on that follows tells the operator that no laser is there.
    HeldPowerChange changeHeldPower(int) override { return HeldPowerChange::SwitchOnAgain; }

private:
    const QString laserName;
};

// Manual and unknown interfaces: there is nothing to switch. The operator holds a manual laser
// by hand, so holding it succeeds; an unknown interface has no laser to hold.
class NoLight : public LightSource
{
public:
    explicit NoLight(bool manual) : manual(manual) {}
    QString name() const override { return text("手动激光器"); }
    void switchOn(int) override { reportType(); }
    void switchOff() override { reportType(); }
    void close() override {}
    HeldSwitch holdOn(int) override { return manual ? HeldSwitch() : HeldSwitch::notFound(); }

private:
    static void reportType() { qDebug() << "激光器类型错误。"; }

    const bool manual;
};

} // namespace

LightSourceContext::~LightSourceContext() = default;

const LightSourceContext &LightSourceContext::none()
{
    static const LightSourceContext unknown;
    return unknown;
}

std::unique_ptr<LightSource> createLightSource(int laserInterface, const LaserDrivers &drivers,
                                               const LightSourceContext &context)
{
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
        return std::make_unique<NoLight>(laserInterface == LaserInterfaceManual);
    }
}
