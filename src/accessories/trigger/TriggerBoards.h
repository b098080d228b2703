#pragma once

#include <QString>

#include <cstdint>

// The trigger boards as the trigger windows drive them: every call goes to the program's one
// board library object as it stands at that call (a library object started afresh in tests is
// the one used), and answers whether the board took it. GUI thread only, as the library's shared
// status word is.
class TriggerBoards
{
public:
    TriggerBoards() = default;
    TriggerBoards(const TriggerBoards &) = delete;
    TriggerBoards &operator=(const TriggerBoards &) = delete;

    // The number of boards attached; 0 or less means none.
    int enumerateDevices();
    bool openDevice(int index);
    bool closeDevice(int index);
    // The board's serial number, read with the board opened for the read and closed after it
    // (also when the open failed); empty when nothing was read. Never read beyond the board's
    // bytes, also when the board filled them without a zero byte.
    QString readSerialNumber(int index);
    bool setSignalOutput(int index, bool on);
    bool setSourceSwitch(int index, bool on);
    bool setChannelSwitch(int index, int channel, bool on);
    bool setLaserSwitchConfiguration(int index, int laserChannel, bool on);
    bool setCycleAndHigh(int index, uint32_t period1, uint32_t period2, uint32_t high1, uint32_t high2);
    bool setChannelSignalConfiguration(int index, int channel, uint32_t delay1, uint32_t delay2);
    bool setLaserSignalConfiguration(int index, int laserChannel, uint32_t qout1, uint32_t qout2, uint32_t clk1,
                                     uint32_t clk2);
};
