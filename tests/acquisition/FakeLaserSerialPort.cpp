/*
 * Imitates a serial laser whose answers are chosen through replyState and answering. Each call is
 * logged first, even on a closed port, and after that a closed port changes nothing. Setting
 * emission or power also records the resulting light level, whatever reply is configured.
 */
#include "FakeLaserSerialPort.h"

namespace {
// 81 10 command status ... 81 11, as the laser frames its replies.
std::string fakeLaserReply(int command, int status, bool query)
{
    // The initializer list keeps zero bytes, such as command 0x00, at which a C string would end.
    std::string reply {char(0x81), char(0x10), char(command), char(status)};
    if (query)
        reply += std::string {char(0x04), char(0xD2), char(0x02), char(0x37)};
    else
        reply += char(0x00);
    return reply + std::string {char(0x81), char(0x11)};
}

// Reply states 0 and 1 are replaced by the actual emission, so state 0 with the laser on reports
// 1. Other states, such as 3, pass through.
int fakeQueryStatus(int replyState, bool fallback)
{
    return replyState == 0 || replyState == 1 ? (fallback ? 1 : 0) : replyState;
}
} // namespace

void FakeLaserSerialPort::scanPorts(int *state, const std::string &port)
{
    log.call(QString("scanPorts(%1)").arg(QString::fromStdString(port)));
    if (answering.load()) {
        open.store(true);
        *state = 0;
    } else {
        *state = 12;
    }
}

void FakeLaserSerialPort::setEmission(int *state, bool on)
{
    log.call(QString("setEmission(%1)").arg(on ? "true" : "false"));
    // On a closed port *state keeps the caller's value.
    if (!open.load())
        return;
    emission = on;
    log.level(emission, power);
    // -1 means no answer, so the last reply is empty.
    last = replyState.load() == -1 ? std::string() : fakeLaserReply(0x00, replyState.load(), false);
    switch (replyState.load()) {
    case -1: *state = -1; break;
    case 0: *state = 42; break;
    case 1: *state = 41; break;
    case 2: *state = 31; break;
    case 3: *state = 32; break;
    case 4: *state = 33; break;
    case 7: *state = 34; break;
    default: break;
    }
}

int FakeLaserSerialPort::setPower(int *state, int value)
{
    log.call(QString("setPower(%1)").arg(value));
    if (!open.load())
        return 0;
    power = value;
    log.level(emission, power);
    last = replyState.load() == -1 ? std::string() : fakeLaserReply(0x01, replyState.load(), false);
    const int reply = replyState.load();
    *state = reply == 0 ? 0 : reply;
    return reply;
}

void FakeLaserSerialPort::switchOffAndClose()
{
    log.call("switchOffAndClose");
    if (!open.load())
        return;
    emission = false;
    log.level(emission, power);
    open.store(false);
}

int FakeLaserSerialPort::queryState(int *state)
{
    log.call("queryState");
    if (!open.load())
        return 0;
    last = replyState.load() == -1 ? std::string() : fakeLaserReply(0x02, fakeQueryStatus(replyState.load(), emission), true);
    // An error state returns 0 even while the laser emits; only *state tells the two cases apart.
    switch (replyState.load()) {
    case -1: *state = -1; return 0;
    case 2: *state = 31; return 0;
    case 3: *state = 32; return 0;
    case 4: *state = 33; return 0;
    case 7: *state = 34; return 0;
    default: break;
    }
    *state = emission ? 42 : 41;
    return emission ? 1 : 0;
}
