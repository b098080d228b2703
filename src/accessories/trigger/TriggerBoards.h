#pragma once

#include "accessories/trigger/TriggerTiming.h"

#include <QString>

#include <cstdint>

// The trigger boards as the trigger windows drive them, in the windows' terms (a board, its
// outputs and their times): every call goes to the program's one board library object as it stands at that call (a library object started afresh in tests is
// the one used), and answers whether the board took it. GUI thread only, as the library's shared
// status word is.
class TriggerBoards
{
public:
    TriggerBoards() = default;
    TriggerBoards(const TriggerBoards &) = delete;
    TriggerBoards &operator=(const TriggerBoards &) = delete;

    // The number of boards attached; 0 or less means none.
    int count();
    // A board's page connects it for its writes and disconnects it again.
    bool connect(int board);
    bool disconnect(int board);
    // The board's serial number, read with the board connected for the read and disconnected after
    // it (also when the connection failed); empty when nothing was read. Never read beyond the
    // board's bytes, also when the board filled them without a zero byte.
    QString serialNumber(int board);
    // The board's signal output as a whole.
    bool setSignalOutput(int board, bool on);
    // One output of the board on or off: the source, or a channel or laser (numbered from 1).
    bool switchOutput(int board, TriggerItemKind kind, int number, bool on);
    // The times of an output: the source's period and high time, a channel's delay, a laser's
    // Q-switch and clock delays.
    bool sendSourceTimes(int board, TriggerWords period, TriggerWords high);
    bool sendChannelDelay(int board, int channel, TriggerWords delay);
    bool sendLaserDelays(int board, int laser, TriggerWords qSwitch, TriggerWords clock);
};
