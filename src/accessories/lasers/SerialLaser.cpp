/*
 * Drives lasers on serial ports: a request body is wrapped between a start and an end byte,
 * escaped, written, and its reply read back under one recursive lock. enumerateDevices has to come
 * first, since it fills the slot list that the index arguments refer to; openDevice then gives a
 * slot its port. Setters go through setter, which wants a whole acknowledgement frame, while the
 * queries go through getter and pick their values out of the reply. Slots also remember whether an
 * emission-on went out, so that closing a port can send an off before the line is given up.
 */
#include "accessories/lasers/SerialLaser.h"

#include "platform/serialport/EscapedFrameCodec.h"
#include "app/FixedWaits.h"
#include "lasers/common/LaserCodec.h"
#include "accessories/lasers/LaserLog.h"
#include "platform/serialport/LineOffAnswers.h"
#include "platform/serialport/SerialPort.h"
#include "platform/serialport/SerialPortError.h"

#include <QCoreApplication>

#include <cmath>
#include <cstring>

namespace {

// The line settings below have to match the laser's, because the same ones serve the probe and the
// opened port.
constexpr int Baud = 115200;
constexpr int LineTimeoutMs = 300;
// Start byte, one value and end byte, before escaping.
constexpr int ShortReply = 3;
// The most bytes read for a data reply; reading ends earlier once the frame's end has come.
constexpr int DataReply = 64;
// A coefficient reply whose 64 data bytes all need escaping.
constexpr int EscapedCoefficientReply = 130;
constexpr int FactoryReply = 256;
// The value a setter's reply must carry, so the full answer is BD 01 BE.
constexpr unsigned char Acknowledged = 1;
// Compared with the whole module text; a laser with other text is not asked for its switch
// position by getLaserSwitchPosition.
const char *const SwitchPositionModule = "Laser785";

// Sets the port up without opening it. Probe and real open both come through here, so a laser that
// answered the probe is opened with the same settings.
void configure(SerialPort &port, const QString &name)
{
    port.setPortName(name);
    port.setBaudRate(Baud);
    port.setDataBits(8);
    port.setParity(SerialPort::NoParity);
    port.setStopBits(1);
    const int timeout = FixedWaits::ms(LineTimeoutMs);
    port.setTimeouts(timeout, timeout);
}

// A request that is a command alone, without data; start, end and escapes are added later by
// exchange.
QByteArray body(unsigned char command)
{
    return QByteArray(1, char(command));
}

// Copies the codec's request bytes, so the result stays valid after the request object is gone.
// The length is passed because the bytes may contain zeros.
QByteArray body(const LaserRequest &request)
{
    return QByteArray(reinterpret_cast<const char *>(request.data()), int(request.size));
}

// Reply data start at byte 1 (behind the frame start).
LaserReply dataOf(const QByteArray &reply)
{
    // With fewer than two bytes there is nothing behind the start byte, so the codec gets an empty
    // reply instead of a pointer past the end.
    if (reply.size() < 2)
        return LaserReply {};
    // The pointer goes into the array's own buffer, so callers keep the array in a local until the
    // values are read out. The length still counts the end byte: a decoded frame of 10 bytes gives
    // a view of 9, the last of them the end mark.
    return LaserReply {reinterpret_cast<const std::uint8_t *>(reply.constData()) + 1, std::size_t(reply.size() - 1)};
}

// The frames of bytes read, each from its start byte to its end byte (which never occurs escaped
// inside one).
QList<QByteArray> framesOf(const QByteArray &bytes)
{
    // Bytes before a start are skipped and a frame without its end is left out. For BD 01 BE BD 02
    // the first pass finds start 0 and end 2 and takes three bytes; the second finds start 3 but
    // no end, so one frame is returned.
    QList<QByteArray> frames;
    int from = 0;
    for (;;) {
        const int start = bytes.indexOf(EscapedFrameCodec::Start, from);
        if (start < 0)
            break;
        const int end = bytes.indexOf(EscapedFrameCodec::End, start + 1);
        if (end < 0)
            break;
        frames << bytes.mid(start, end - start + 1);
        // Searching on behind the end byte keeps the frames from overlapping and makes the loop
        // advance.
        from = end + 1;
    }
    return frames;
}

// A reply is one frame: it is read until its end has come (or maxBytes, or the line's time-out),
// so a reply shorter than the most it may hold is taken at once instead of at the time-out. The
// answer to the off is a short reply, each of its bytes escaped at the most.
LineOffAnswers::Framing escapedFraming()
{
    // Twice the short reply is 3 * 2 = 6 bytes, the bound for the off's answer.
    return LineOffAnswers::Framing {framesOf, ShortReply * 2, FixedWaits::ms(LineTimeoutMs)};
}

// An index past the end reads as 0 instead of failing, so callers for whom 0 is a real value have
// to check the size or the exchange result themselves.
unsigned char replyByte(const QByteArray &reply, int i)
{
    return i < reply.size() ? static_cast<unsigned char>(reply.at(i)) : 0;
}

// A short reply counts only as one whole frame: 0xBD first, 0xBE last, and after decoding one
// value between them. Bytes that merely carry the value at position 1 (unframed bytes, a frame
// cut short, a frame with more in it, bytes before the frame start) are no answer: taken as one,
// an off nobody acknowledged would be told as done while the laser emits.
bool shortReplyValue(const QByteArray &reply, unsigned char *value)
{
    // The marks are checked on the bytes as received, where an escaped value may make the frame
    // longer than three; the exact length is checked only after decoding.
    if (reply.size() < 3 || reply.front() != EscapedFrameCodec::Start || reply.back() != EscapedFrameCodec::End)
        return false;
    const QByteArray decoded = EscapedFrameCodec::decodeFrame(reply);
    // BD 01 BE passes and gives 1; BD 01 02 BE decodes to four bytes and is refused. On refusal
    // the out value stays as it was.
    if (decoded.size() != 3)
        return false;
    *value = replyByte(decoded, 1);
    return true;
}

} // namespace

// One laser of the last enumeration. The slot outlives its port: closing resets the port but keeps
// the name, so the same index can be opened again.
struct SerialLaser::Slot
{
    QString name;
    // Null while the slot is closed; the slot owns the port.
    std::unique_ptr<SerialPort> port;
    // An emission-on went out and no accepted off since.
    bool emitting = false;
};

SerialLaser &SerialLaser::instance()
{
    // Never destroyed: its ports run threads that must end before the application does,
    // so the application's quit switches it off and closes it.
    static SerialLaser *const driver = [] {
        // Without an application object no quit hook is connected, so instance() should first be
        // called after the application object exists. The direct connection runs the switch-off
        // inside the quit signal itself, not in a later event loop pass that may never come.
        auto *created = new SerialLaser;
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [created] { created->switchOffAndCloseAll(); },
                             Qt::DirectConnection);
        return created;
    }();
    return *driver;
}

// The parameter hides the member of the same name and has been moved from by the time the body
// runs, hence this-> in the test and in the assignment.
SerialLaser::SerialLaser(PortLister lister) : lister(std::move(lister))
{
    if (!this->lister)
        this->lister = [] { return SerialPort::listFreePortNames(); };
}

SerialLaser::~SerialLaser()
{
    // Lasers switched on by this object must get their off while the ports still exist, that is
    // before the members are destroyed.
    switchOffAndCloseAll();
}

QStringList SerialLaser::portNames() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    QStringList names;
    for (const auto &slot : slotList)
        names << slot->name;
    return names;
}

// The one path for requests on an opened slot. It is static and takes no lock, so the caller must
// hold the mutex from the write until the reply is in; otherwise two callers could take each
// other's answers.
bool SerialLaser::exchange(SerialPort &port, const QByteArray &requestBody, int maxBytes, QByteArray *reply)
{
    reply->clear();
    try {
        // The off a termination signal's watcher writes on this line without the lock draws an
        // answer no request asked for: read as a reply, an acknowledgement taken for the switch
        // position makes an open laser look absent, and every reply after it shifts.
        const LineOffAnswers::Framing framing = escapedFraming();
        // Stale bytes are cleared before the write, because afterwards they could not be told from
        // this request's reply.
        LineOffAnswers::clearForRequest(port, framing);
        // The marks are put on first and the codec then encodes the frame as a whole, so callers
        // pass bare bodies. The comparison with the off body in ownReply's last argument tells it
        // whether this request is itself an emission off, whose answer would look like that of an
        // off written from elsewhere.
        port.write(EscapedFrameCodec::encodeFrame(char(EscapedFrameCodec::Start) + requestBody
                                                  + char(EscapedFrameCodec::End)));
        *reply = LineOffAnswers::readFrames(port, framing, maxBytes);
        *reply = LineOffAnswers::ownReply(port, framing, *reply, maxBytes,
                                          requestBody == body(static_cast<unsigned char>(LaserCommand::EmissionOff)));
    } catch (const SerialPortError &) {
        // Bytes already read before the error are dropped, so false goes together with an empty
        // reply.
        reply->clear();
        return false;
    }
    return !reply->isEmpty();
}

// Expects the mutex to be held. A slot without a port is left alone, which makes repeated closing
// harmless.
void SerialLaser::closeSlot(Slot &slot)
{
    if (!slot.port)
        return;
    // The off needs the open line, so it goes out before close. The port is closed whatever comes
    // back, and lastAnswer is not touched, since this exchange bypasses setter.
    if (slot.emitting && slot.port->isOpen()) {
        QByteArray reply;
        exchange(*slot.port, body(static_cast<unsigned char>(LaserCommand::EmissionOff)), ShortReply, &reply);
    }
    slot.emitting = false;
    slot.port->close();
    slot.port.reset();
}

// Slots stay in the list with their names, so indexes remain valid and openDevice can open them
// again.
void SerialLaser::switchOffAndCloseAll()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    for (auto &slot : slotList)
        closeSlot(*slot);
}

std::vector<SerialLaser::SlotOff> SerialLaser::switchOffEveryOpenSlot()
{
    // Held over the whole loop, so no other call can change lastAnswer between an off and the line
    // that copies it. setLaserEnable locks again, which the recursive mutex allows.
    std::lock_guard<std::recursive_mutex> guard(mutex);
    std::vector<SlotOff> done;
    for (int i = 0; i < int(slotList.size()); ++i) {
        Slot &slot = *slotList[std::size_t(i)];
        // Closed slots get no entry, so the result may be shorter than the list and its positions
        // are not slot indexes; the port name identifies the laser.
        if (!slot.port || !slot.port->isOpen())
            continue;
        SlotOff off;
        off.port = slot.name;
        // Goes through setLaserEnable rather than closeSlot, because the outcome and the bytes
        // received are wanted and a slot not marked as emitting must be sent the off too.
        const int result = setLaserEnable(i, false);
        off.reply = lastAnswer;
        off.confirmed = result == 1;
        // The mark is cleared even without confirmation, since the port is closed next; the
        // confirmed field carries the outcome to the caller.
        slot.emitting = false;
        slot.port->close();
        slot.port.reset();
        done.push_back(off);
    }
    return done;
}

QByteArray SerialLaser::lastReply() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return lastAnswer;
}

// Null for an index outside the list as well as for a closed slot, which is why both give result
// 2. The caller must hold the mutex and keep it while using the pointer, because a new enumeration
// destroys the slots.
SerialLaser::Slot *SerialLaser::openSlot(int index)
{
    if (index < 0 || index >= int(slotList.size()))
        return nullptr;
    Slot *slot = slotList[std::size_t(index)].get();
    return slot->port && slot->port->isOpen() ? slot : nullptr;
}

int SerialLaser::enumerateDevices()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // Every laser of the old list is switched off and released before the list goes.
    switchOffAndCloseAll();
    slotList.clear();
    // The lister runs after the old ports are closed. The default one leaves out ports this
    // process holds open, so asked earlier it would miss the lasers that were still open here.
    for (const QString &name : lister()) {
        // A temporary port for the probe alone; a laser that answers gets a slot with just its
        // name, and openDevice opens the line anew.
        SerialPort port;
        configure(port, name);
        try {
            port.open();
            if (port.isOpen()) {
                port.write(EscapedFrameCodec::encodeFrame(QByteArray("\xBD\xDE\xBE", 3)));
                const QByteArray reply = port.read(ShortReply);
                unsigned char answer = 0;
                // Some other device may answer with bytes of its own, so both a whole frame and
                // the expected value are required.
                if (shortReplyValue(reply, &answer) && answer == LaserHandShakeAnswer) {
                    auto slot = std::make_unique<Slot>();
                    slot->name = name;
                    slotList.push_back(std::move(slot));
                }
            }
        } catch (const SerialPortError &) {
            // A port that cannot be opened or fails during the probe is passed over and the scan
            // goes on with the next name.
            qCDebug(laserLog) << "Serial Exception";
        }
        port.close();
    }
    return int(slotList.size());
}

// Gives 1 with the port left open, 0 when the line cannot be opened, and 2 for a bad index or a
// laser refused by its switch position. In the cases 0 and 2 a slot opened by this call has no
// port afterwards.
int SerialLaser::openDevice(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (index < 0 || index >= int(slotList.size()))
        return 2;
    Slot &slot = *slotList[std::size_t(index)];
    // A second open of an open port fails at the line; the laser stays as it is.
    if (slot.port && slot.port->isOpen())
        return 1;
    slot.port = std::make_unique<SerialPort>();
    configure(*slot.port, slot.name);
    try {
        slot.port->open();
    } catch (const SerialPortError &) {
        slot.port.reset();
        return 0;
    }
    // Opening may also fail without an exception, so the state is checked too; the port is dropped
    // so that the slot reads as closed.
    if (!slot.port->isOpen()) {
        slot.port.reset();
        return 0;
    }
    slot.emitting = false;
    // Whoever must switch the laser off without waiting for this driver finds its line.
    slot.port->publishOffCommand(EscapedFrameCodec::encodeFrame(
        char(EscapedFrameCodec::Start) + body(static_cast<unsigned char>(LaserCommand::EmissionOff))
        + char(EscapedFrameCodec::End)));
    QByteArray reply;
    const bool answered = exchange(*slot.port, body(static_cast<unsigned char>(LaserCommand::GetSwitchPosition)),
                                   DataReply, &reply);
    const unsigned char position = replyByte(reply, 1);
    // The laser is kept when it gives no usable answer, when the position is 0, or when it reports
    // having no switch. Any other position is a refusal.
    if (!answered || reply.size() < 2 || position == 0x00 || position == LaserNoSwitchPosition)
        return 1;
    // No off is needed on this way out, since this call sent no emission-on.
    slot.port->close();
    slot.port.reset();
    return 2;
}

int SerialLaser::closeDevice(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    const int count = int(slotList.size());
    // With three slots, index 3 passes this test and gets its 2 further down; index 4 or -1 ends
    // here. With an empty list index 0 passes and gives 0, meaning nothing was enumerated.
    if (index < 0 || index > count)
        return 2;
    if (count == 0)
        return 0;
    if (index == count)
        return 2;
    // A listed slot that is already closed also gives 1, because closeSlot has nothing to do for
    // it.
    closeSlot(*slotList[std::size_t(index)]);
    return 1;
}

bool SerialLaser::isDeviceOpen(int index)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    return openSlot(index) != nullptr;
}

// Shared by the setters: 2 without an open slot, 3 when nothing came back or the answer is not an
// acknowledgement, 1 for a whole frame carrying 1.
int SerialLaser::setter(int index, const QByteArray &requestBody, int maxBytes)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    Slot *slot = openSlot(index);
    if (!slot)
        return 2;
    QByteArray reply;
    const bool answered = exchange(*slot->port, requestBody, maxBytes, &reply);
    // Stored before the reply is judged, so that lastReply also shows a rejected or empty answer.
    // Queries do not change it.
    lastAnswer = reply;
    if (!answered)
        return 3;
    unsigned char value = 0;
    return shortReplyValue(reply, &value) && value == Acknowledged ? 1 : 3;
}

// Result 1 says only that bytes arrived; their meaning is left to the caller. With decode false
// the reply keeps its escapes, as shortReplyValue needs, because it does the decoding itself.
int SerialLaser::getter(int index, unsigned char command, int maxBytes, bool decode, QByteArray *reply)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    Slot *slot = openSlot(index);
    if (!slot)
        return 2;
    if (!exchange(*slot->port, body(command), maxBytes, reply))
        return 3;
    if (decode)
        *reply = EscapedFrameCodec::decodeFrame(*reply);
    return 1;
}

int SerialLaser::setLaserEnable(int index, bool on)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    Slot *slot = openSlot(index);
    if (!slot)
        return 2;
    // The slot pointer is used again after setter returns, which is sound because the lock taken
    // above is held throughout.
    const auto command = on ? LaserCommand::EmissionOn : LaserCommand::EmissionOff;
    // An on that went out may have switched the laser on even when its answer is
    // lost, so it counts as emitting; only an acknowledged off clears that.
    if (on)
        slot->emitting = true;
    const int result = setter(index, body(static_cast<unsigned char>(command)), ShortReply);
    if (!on && result == 1)
        slot->emitting = false;
    return result;
}

int SerialLaser::setLaserPower(int index, double power)
{
    // NaN and infinity cannot be sent. A closed slot still gives 2, so the caller learns of that
    // before the bad argument; a negative power such as -5 is sent as 0.
    if (!std::isfinite(power))
        return isDeviceOpen(index) ? 3 : 2;
    return setter(index, body(LaserCodec::setPower(std::max(power, 0.0), LaserRequestForm::OlderUsb)), ShortReply);
}

int SerialLaser::setLaserVoltage(int index, double volts)
{
    return setter(index, body(LaserCodec::setVoltage(volts, LaserRequestForm::OlderUsb)), ShortReply);
}

int SerialLaser::setLaserPowerCoef(int index, const double coef[8])
{
    if (!coef)
        return isDeviceOpen(index) ? 3 : 2;
    return setter(index, body(LaserCodec::coefficients(LaserCommand::SetPowerCoef, coef, LaserRequestForm::OlderUsb)),
                  ShortReply);
}

int SerialLaser::setLaserVoltageCoef(int index, const double coef[8])
{
    if (!coef)
        return isDeviceOpen(index) ? 3 : 2;
    return setter(index,
                  body(LaserCodec::coefficients(LaserCommand::SetVoltageCoef, coef, LaserRequestForm::OlderUsb)),
                  ShortReply);
}

int SerialLaser::setLaserFactoryInfo(int index, const FACTORY_INFORMATION &record)
{
    // Up to 64 bytes may be read here, but setter still accepts only a frame with the single value
    // 1.
    return setter(index, body(LaserCodec::setFactoryInfo(record, LaserRequestForm::OlderUsb)), DataReply);
}

int SerialLaser::getLaserStatus(int index, unsigned char *status)
{
    if (!status)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result = getter(index, static_cast<unsigned char>(LaserCommand::GetStatus), ShortReply, false, &reply);
    // The caller's variable is written only when a reply came.
    if (result == 1)
        *status = replyByte(reply, 1);
    return result;
}

namespace {

// Reads the eight-byte number directly behind the start byte; on another result the output stays
// untouched.
int doubleGetter(int result, const QByteArray &reply, double *out)
{
    if (result == 1)
        *out = LaserCodec::float64At(dataOf(reply), 0);
    return result;
}

} // namespace

int SerialLaser::getLaserPower(int index, double *power)
{
    if (!power)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result = getter(index, static_cast<unsigned char>(LaserCommand::GetPower), DataReply, true, &reply);
    return doubleGetter(result, reply, power);
}

int SerialLaser::getLaserVoltage(int index, double *volts)
{
    if (!volts)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result = getter(index, static_cast<unsigned char>(LaserCommand::GetVoltage), DataReply, true, &reply);
    return doubleGetter(result, reply, volts);
}

int SerialLaser::getLaserTECTemperature(int index, double *celsius)
{
    if (!celsius)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result =
        getter(index, static_cast<unsigned char>(LaserCommand::GetTECTemperature), DataReply, true, &reply);
    return doubleGetter(result, reply, celsius);
}

int SerialLaser::getLaserBoxTemperature(int index, double *celsius)
{
    if (!celsius)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result =
        getter(index, static_cast<unsigned char>(LaserCommand::GetBottomTemperature), DataReply, true, &reply);
    return doubleGetter(result, reply, celsius);
}

int SerialLaser::getLaserPowerRange(int index, int *min, int *max)
{
    if (!min || !max)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result = getter(index, static_cast<unsigned char>(LaserCommand::GetPowerRange), DataReply, true, &reply);
    if (result == 1) {
        // The codec fills 32-bit integers, so locals take them before they are handed over as int.
        std::int32_t first = 0, second = 0;
        LaserCodec::powerRangeFrom(dataOf(reply), &first, &second);
        *min = first;
        *max = second;
    }
    return result;
}

int SerialLaser::getLaserModule(int index, char *module)
{
    if (!module)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result = getter(index, static_cast<unsigned char>(LaserCommand::GetModule), DataReply, true, &reply);
    if (result == 1)
        LaserCodec::textFrom(dataOf(reply), module);
    return result;
}

int SerialLaser::getLaserSerialNumber(int index, char *serial)
{
    if (!serial)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result =
        getter(index, static_cast<unsigned char>(LaserCommand::GetSerialNumber), DataReply, true, &reply);
    if (result == 1)
        LaserCodec::textFrom(dataOf(reply), serial);
    return result;
}

int SerialLaser::getLaserWavelength(int index, double *nm)
{
    if (!nm)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result = getter(index, static_cast<unsigned char>(LaserCommand::GetWavelength), DataReply, true, &reply);
    // The wavelength comes as text, so it is parsed here instead of being read as a binary number.
    if (result == 1) {
        // Eight ASCII characters such as "785.0000"; text that is no number reads as 0.
        QByteArray digits = reply.mid(1, 8);
        // Cuts zero padding off: "785" followed by zeros becomes "785" and reads as 785.
        const int nul = digits.indexOf('\0');
        if (nul >= 0)
            digits.truncate(nul);
        *nm = digits.trimmed().toDouble();
    }
    return result;
}

int SerialLaser::getLaserFactoryInfo(int index, FACTORY_INFORMATION *record)
{
    if (!record)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result =
        getter(index, static_cast<unsigned char>(LaserCommand::GetFactoryInfo), FactoryReply, true, &reply);
    if (result == 1) {
        // Decoding goes into a zeroed local first, so the caller's record is replaced as a whole
        // and only after a reply.
        FACTORY_INFORMATION read {};
        LaserCodec::factoryInfoFrom(dataOf(reply), read);
        *record = read;
    }
    return result;
}

int SerialLaser::getLaserPowerCoef(int index, double coef[8])
{
    if (!coef)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    // Eight coefficients of eight bytes are 64; all escaped they take 128, and the two marks make
    // 130. The usual limit of 64 would cut such a reply short.
    const int result = getter(index, static_cast<unsigned char>(LaserCommand::GetPowerCoef), EscapedCoefficientReply,
                              true, &reply);
    if (result == 1)
        LaserCodec::coefficientsFrom(dataOf(reply), coef);
    return result;
}

int SerialLaser::getLaserVoltageCoef(int index, double coef[8])
{
    if (!coef)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result = getter(index, static_cast<unsigned char>(LaserCommand::GetVoltageCoef),
                              EscapedCoefficientReply, true, &reply);
    if (result == 1)
        LaserCodec::coefficientsFrom(dataOf(reply), coef);
    return result;
}

int SerialLaser::getLaserSwitchPositionInside(int index, unsigned char *position)
{
    if (!position)
        return isDeviceOpen(index) ? 3 : 2;
    QByteArray reply;
    const int result =
        getter(index, static_cast<unsigned char>(LaserCommand::GetSwitchPosition), DataReply, false, &reply);
    // A laser that does not answer is reported as having no switch, though the result stays 3.
    // With result 2 the position is not written.
    if (result == 3)
        *position = LaserNoSwitchPosition;
    else if (result == 1)
        *position = replyByte(reply, 1);
    return result;
}

int SerialLaser::getLaserSwitchPosition(int index, unsigned char *position)
{
    if (!position)
        return isDeviceOpen(index) ? 3 : 2;
    // Held across both queries, so the slot cannot be closed or replaced between the module check
    // and the position request.
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!openSlot(index))
        return 2;
    // One byte more than the text size and zero-filled, so strcmp finds an end even when the text
    // fills its field.
    char module[LaserCodec::TextSize + 1] = {};
    // A module text that cannot be read counts like a wrong one: the position becomes the
    // no-switch value and the result is 4.
    if (getLaserModule(index, module) != 1 || std::strcmp(module, SwitchPositionModule) != 0) {
        *position = LaserNoSwitchPosition;
        return 4;
    }
    return getLaserSwitchPositionInside(index, position);
}

int SerialLaser::handShakeLaser(int index)
{
    QByteArray reply;
    const int result = getter(index, static_cast<unsigned char>(LaserCommand::HandShake), ShortReply, false, &reply);
    if (result != 1)
        return result;
    unsigned char answer = 0;
    // 5 means the laser sent something, but not one whole frame with the expected value; silence
    // was already returned as 3.
    return shortReplyValue(reply, &answer) && answer == LaserHandShakeAnswer ? 1 : 5;
}
