#pragma once

// Result codes of the USB laser library.
namespace UsbLaserResult {
enum : int {
    Done = 0,
    NoLaser = 2,          // nothing enumerated, index out of range, or laser not open
    TransferFailed = 3,   // request or reply did not go through, or is not the required one
    HandShakeFailed = 5,  // opening: the handshake was not answered with 0xDF
    NullOutput = 6,       // a required pointer argument is null
    NoSwitchPosition = 10 // getSwitchPosition: the laser reports no position
};
}

// Result codes of the older laser library and the serial laser drivers.
namespace LxLaserResult {
enum : int {
    OpenFailed = 0,       // opening, configuring or claiming failed; closing failed
    Done = 1,
    NoLaser = 2,          // no laser under this index, not open, or refused after the probe
    TransferFailed = 3,
    HandShakeFailed = 5,
    NoSwitchPosition = 10
};
}
