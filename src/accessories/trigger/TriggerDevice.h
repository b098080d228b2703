#pragma once

#include <cstdint>

// The program's side of the trigger-board library: one process-wide object whose
// methods each call one library function with the board index, a pointer to the
// shared `status` word and their own arguments. The library writes the outcome
// into `status` (0 success); each method answers whether it is 0. GUI thread only:
// the one status word is shared by every call.
class TriggerDevice
{
public:
    static TriggerDevice *getInstance();
    // Tests: a fresh object, status 0.
    static void resetInstance();

    int32_t status = 0;

    // The number of boards attached; 0 or less means none.
    int enumerateDevices();
    bool openDevice(int index);
    bool closeDevice(int index);
    // Reads up to length bytes of the serial number into buffer.
    bool getSerialNumber(int index, char *buffer, int length);
    bool setSignalOutput(int index, bool on);
    bool setSourceSwitch(int index, bool on);
    bool setChannelSwitch(int index, int channel, bool on);
    bool setLaserSwitchConfiguration(int index, int laserChannel, bool on);
    bool setCycleAndHigh(int index, uint32_t period1, uint32_t period2, uint32_t high1, uint32_t high2);
    bool setChannelSignalConfiguration(int index, int channel, uint32_t delay1, uint32_t delay2);
    bool setLaserSignalConfiguration(int index, int laserChannel, uint32_t qout1, uint32_t qout2, uint32_t clk1,
                                     uint32_t clk2);

private:
    TriggerDevice() = default;
};
