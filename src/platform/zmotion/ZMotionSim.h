#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Control of the simulated motion controller behind zmotion.h and zauxdll2.h.
//
// The controller carries the stage program: per axis L in X, Y, Z the variables
// pSPL (speed), pPOSL (target) and pRESL (units per millimetre), and the routines
// SPL, MOVEL and HOMEL run by "RUNTASK n" with n = 2, 3, 4 for X, Y, Z. It accepts
// exactly these texts: "pSPL=<int>", "RUNTASK n,SPL", "?pRESL", "pPOSL=<int>",
// "RUNTASK n, MOVEL", "RUNTASK n, HOMEL", "FORWARD AXIS(a) ", "REVERSE AXIS(a) ",
// "CANCEL AXIS(a) "; any other text is refused with a non-zero result. Moves run
// at constant speed in simulated time (the monotonic clock times "timeScale").
//
// A scenario is JSON (all keys optional):
// {"address":"192.168.0.11",          the only address that connects
//  "resolution":[1000,1000,1000],     the pRES values, units per mm
//  "positions":[0,0,0],               start positions
//  "mposOffset":[0,0,0],              measured minus demand position
//  "unitsPerSpeed":1000,              units per second for one unit of pSP
//  "defaultSpeed":[20000,20000,1000], units per second before SP has run
//  "timeScale":1,
//  "failResolution":[2],              axes whose "?pRES" fails
//  "failSpeedRead":false,             every ZAux_GetCurSpeed fails
//  "refuse":["RUNTASK 2, MOVEX"],     texts refused although valid
//  "neverStops":[1]}                  axes that report a speed forever
// TARVEX_SIM_ZMOTION names a scenario file read at the first connect when no
// scenario was loaded by a test.
namespace ZMotionSim {

// Forgets every scenario, connection, state and the call log.
void reset();
// Loads a scenario (replacing the current one and the axis states).
bool loadScenario(const QByteArray &json, QString *error = nullptr);

// Every library call in order, one line each, for example
// "ZMC_Execute|RUNTASK 2, MOVEX|1024|256" or "ZAux_GetMpos|2".
QStringList callLog();
// The command texts only (DirectCommand, ExecuteNoAck, Execute), in order.
QStringList commands();
void clearLog();

// Positions and speed of an axis now (demand, measured, speed in units/s).
double demandPosition(int axis);
double measuredPosition(int axis);
double speed(int axis);
// Measured position in millimetres (position / resolution; 0 when resolution is 0).
double positionMm(int axis);
// Sets an axis where it stands, idle.
void placeAxis(int axis, double position);
// Fault switches at run time.
void setFailSpeedRead(bool fail);
void setNeverStops(int axis, bool on);
// Open connections (handles not closed).
int openConnections();
}
