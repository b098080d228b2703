/*
 * Translates the board operations of the trigger windows into calls on the shared TriggerDevice.
 * Each method fetches that object anew through board(), so a replaced instance is picked up at the
 * next call. serialNumber opens and closes the board itself, while the output and timing writes
 * leave connecting to the caller.
 */
#include "accessories/trigger/TriggerBoards.h"

#include "accessories/trigger/TriggerDevice.h"

#include <QByteArray>

#include <cstring>

namespace {
// The bytes of a board's serial number.
constexpr int SerialBytes = 16;

TriggerDevice &board()
{
    // Do not keep this reference: resetInstance deletes the object behind it.
    return *TriggerDevice::getInstance();
}
} // namespace

int TriggerBoards::count() { return board().enumerateDevices(); }
bool TriggerBoards::connect(int index) { return board().openDevice(index); }
bool TriggerBoards::disconnect(int index) { return board().closeDevice(index); }

QString TriggerBoards::serialNumber(int index)
{
    char buffer[SerialBytes];
    // Zeroing first makes a failed open give an empty string instead of leftover stack bytes.
    std::memset(buffer, 0, sizeof buffer);
    if (board().openDevice(index))
        board().getSerialNumber(index, buffer, SerialBytes);
    // The close reuses the shared status word, so afterwards it no longer tells how the read went.
    board().closeDevice(index);
    return QString::fromUtf8(buffer, int(qstrnlen(buffer, SerialBytes)));
}

bool TriggerBoards::setSignalOutput(int index, bool on) { return board().setSignalOutput(index, on); }

bool TriggerBoards::switchOutput(int index, TriggerItemKind kind, int number, bool on)
{
    switch (kind) {
    // The source switch takes no output number, so number is ignored here.
    case TriggerSourceKind: return board().setSourceSwitch(index, on);
    case TriggerChannelKind: return board().setChannelSwitch(index, number, on);
    case TriggerLaserKind: return board().setLaserSwitchConfiguration(index, number, on);
    }
    return true;
}

bool TriggerBoards::sendSourceTimes(int index, TriggerWords period, TriggerWords high)
{
    return board().setCycleAndHigh(index, period.word1, period.word2, high.word1, high.word2);
}

bool TriggerBoards::sendChannelDelay(int index, int channel, TriggerWords delay)
{
    return board().setChannelSignalConfiguration(index, channel, delay.word1, delay.word2);
}

bool TriggerBoards::sendLaserDelays(int index, int laser, TriggerWords qSwitch, TriggerWords clock)
{
    return board().setLaserSignalConfiguration(index, laser, qSwitch.word1, qSwitch.word2, clock.word1, clock.word2);
}
