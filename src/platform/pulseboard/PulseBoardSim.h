#pragma once

#include "platform/pulseboard/pulseBoard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Control of the simulated trigger boards behind pulseBoard.h (this build's
// library is a stand-in with the same exports; a real library replaces it at
// link time, and only the workbench's tests call what is declared here).
//
// N boards, each with an optional serial number. A board must be opened before
// it answers anything but open; every call is logged as
// "function|index|argument|..." (the status pointer left out). Status codes:
// 0 success, 1 no board at that index, 2 board not open, 4 bad argument.
// A test may make the next calls of a function fail with a status of its choice.
//
// A scenario is JSON (all keys optional):
// {"boards":[{"serial":"TB001"},{}],
//  "failures":[{"function":"vttrigger_api_opendevice","board":0,"status":5,"count":1}]}
// TARVEX_SIM_PULSEBOARD names a scenario file read at the first call when no
// scenario was set by a test.
namespace PulseBoardSim {

enum Status : int32_t {
    Ok = 0,
    NoBoard = 1,
    NotOpen = 2,
    BadArgument = 4,
};

// What one board holds.
struct BoardState
{
    bool present = false;
    bool hasSerial = false;
    QByteArray serial;
    bool open = false;
    int32_t signalOutput = 0;
    int32_t sourceSwitch = 0;
    std::array<int32_t, 8> channelSwitch {};
    std::array<int32_t, 2> laserSwitch {};
    // period word 1, period word 2, high word 1, high word 2
    std::array<uint32_t, 4> cycle {};
    // per channel: delay word 1, delay word 2
    std::array<std::array<uint32_t, 2>, 8> channelDelay {};
    // per laser: Q_OUT word 1, Q_OUT word 2, CLK word 1, CLK word 2
    std::array<std::array<uint32_t, 4>, 2> laserDelay {};
};

// Forgets boards, failures and the log; the next call reads the scenario file again.
void reset();
// Attaches one board per entry; a null entry (QByteArray()) is a board without serial number.
void setBoards(const QList<QByteArray> &serials);
// Makes the enumeration answer this count whatever boards exist (negative: an error answer).
void setEnumerationAnswer(int32_t count);
bool loadScenario(const QByteArray &json, QString *error = nullptr);
bool loadScenarioFile(const QString &path, QString *error = nullptr);

// The next `count` calls of `function` (its export name) on `board` (-1: any) answer `status`
// and change nothing.
void failNext(const QString &function, int32_t status, int count = 1, int board = -1);

BoardState board(int index);
int boardCount();
QStringList callLog();
void clearCallLog();
// The logged calls of one function.
QStringList calls(const QString &function);
}
