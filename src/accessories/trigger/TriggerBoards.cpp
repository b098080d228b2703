#include "accessories/trigger/TriggerBoards.h"

#include "accessories/trigger/TriggerDevice.h"

#include <QByteArray>

#include <cstring>

namespace {
// The bytes of a board's serial number.
constexpr int SerialBytes = 16;

TriggerDevice &board()
{
    return *TriggerDevice::getInstance();
}
} // namespace

int TriggerBoards::enumerateDevices() { return board().enumerateDevices(); }
bool TriggerBoards::openDevice(int index) { return board().openDevice(index); }
bool TriggerBoards::closeDevice(int index) { return board().closeDevice(index); }

QString TriggerBoards::readSerialNumber(int index)
{
    char buffer[SerialBytes];
    std::memset(buffer, 0, sizeof buffer);
    if (board().openDevice(index))
        board().getSerialNumber(index, buffer, SerialBytes);
    board().closeDevice(index);
    return QString::fromUtf8(buffer, int(qstrnlen(buffer, SerialBytes)));
}

bool TriggerBoards::setSignalOutput(int index, bool on) { return board().setSignalOutput(index, on); }
bool TriggerBoards::setSourceSwitch(int index, bool on) { return board().setSourceSwitch(index, on); }
bool TriggerBoards::setChannelSwitch(int index, int channel, bool on)
{
    return board().setChannelSwitch(index, channel, on);
}
bool TriggerBoards::setLaserSwitchConfiguration(int index, int laserChannel, bool on)
{
    return board().setLaserSwitchConfiguration(index, laserChannel, on);
}
bool TriggerBoards::setCycleAndHigh(int index, uint32_t period1, uint32_t period2, uint32_t high1, uint32_t high2)
{
    return board().setCycleAndHigh(index, period1, period2, high1, high2);
}
bool TriggerBoards::setChannelSignalConfiguration(int index, int channel, uint32_t delay1, uint32_t delay2)
{
    return board().setChannelSignalConfiguration(index, channel, delay1, delay2);
}
bool TriggerBoards::setLaserSignalConfiguration(int index, int laserChannel, uint32_t qout1, uint32_t qout2,
                                                uint32_t clk1, uint32_t clk2)
{
    return board().setLaserSignalConfiguration(index, laserChannel, qout1, qout2, clk1, clk2);
}
