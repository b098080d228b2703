#pragma once

#include "lasers/common/ILaserInterface.h"
#include "SimulatedUsbBus.h"

#include <functional>
#include <string>
#include <vector>

// One exchange operation of a back end, as the operation tables drive it.
struct LaserOperationCase
{
    std::string name;
    std::uint8_t command;
    std::string requestPrefix;         // the first request bytes, hex
    std::size_t requestLength;         // in the current form
    std::size_t olderRequestLength;    // in the older USB form
    SimReply okReply;
    bool hasOutput;                    // false: a null-output case does not apply
    bool readsReply;                   // false in the older back end for the fire-and-forget writes
    // Calls the operation; with nullOutput every output pointer is null.
    std::function<int(ILaserInterface &, int index, bool nullOutput)> call;
};

std::vector<LaserOperationCase> laserOperationCases();
// Bytes of a float64 / 64-byte reply helpers.
std::vector<std::uint8_t> float64Bytes(double v);
std::vector<std::uint8_t> filled(std::size_t n, std::uint8_t value);
