/*
 * Wraps the C functions of the trigger-board library in one object created on first request. The
 * board operations other than enumeration pass the address of status to the library and turn the
 * value found there into a bool. Status therefore describes the latest such call, whichever board
 * it addressed. Switch arguments reach the library as 1 or 0.
 */
#include "accessories/trigger/TriggerDevice.h"

#include "platform/pulseboard/pulseBoard.h"

#include <memory>

namespace {
// The function-local static is built at first use, so it is ready whichever code asks first, and
// it owns the object.
std::unique_ptr<TriggerDevice> &slot()
{
    static std::unique_ptr<TriggerDevice> instance;
    return instance;
}
}

TriggerDevice *TriggerDevice::getInstance()
{
    if (!slot())
        slot().reset(new TriggerDevice);
    return slot().get();
}

void TriggerDevice::resetInstance()
{
    // The previous object is deleted here, so pointers from earlier getInstance calls become
    // invalid.
    slot().reset(new TriggerDevice);
}

int TriggerDevice::enumerateDevices()
{
    // The count is returned directly and status is left alone, still holding the outcome of an
    // earlier call.
    return vttrigger_api_enumeratedevices();
}

bool TriggerDevice::openDevice(int index)
{
    vttrigger_api_opendevice(index, &status);
    return status == 0;
}

bool TriggerDevice::closeDevice(int index)
{
    vttrigger_api_closeevice(index, &status);
    return status == 0;
}

bool TriggerDevice::getSerialNumber(int index, char *buffer, int length)
{
    // No terminator is added here, so the caller must bound its own reading of the buffer, as
    // TriggerBoards::serialNumber does.
    vttrigger_api_get_serial_number(index, &status, buffer, length);
    return status == 0;
}

bool TriggerDevice::setSignalOutput(int index, bool on)
{
    vttrigger_api_set_signal_output(index, &status, on ? 1 : 0);
    return status == 0;
}

bool TriggerDevice::setSourceSwitch(int index, bool on)
{
    vttrigger_api_set_source_switch(index, &status, on ? 1 : 0);
    return status == 0;
}

bool TriggerDevice::setChannelSwitch(int index, int channel, bool on)
{
    vttrigger_api_set_channel_switch(index, &status, channel, on ? 1 : 0);
    return status == 0;
}

bool TriggerDevice::setLaserSwitchConfiguration(int index, int laserChannel, bool on)
{
    vttrigger_api_set_leaser_switch_configuration(index, &status, laserChannel, on ? 1 : 0);
    return status == 0;
}

bool TriggerDevice::setCycleAndHigh(int index, uint32_t period1, uint32_t period2, uint32_t high1, uint32_t high2)
{
    vttrigger_api_set_cycle_and_high(index, &status, period1, period2, high1, high2);
    return status == 0;
}

bool TriggerDevice::setChannelSignalConfiguration(int index, int channel, uint32_t delay1, uint32_t delay2)
{
    vttrigger_api_set_channel_signal_configuration(index, &status, channel, delay1, delay2);
    return status == 0;
}

bool TriggerDevice::setLaserSignalConfiguration(int index, int laserChannel, uint32_t qout1, uint32_t qout2,
                                                uint32_t clk1, uint32_t clk2)
{
    // The Q-switch pair goes before the clock pair; all four words have the same type, so a
    // swapped order would still compile.
    vttrigger_api_set_leaser_signal_configuration(index, &status, laserChannel, qout1, qout2, clk1, clk2);
    return status == 0;
}
