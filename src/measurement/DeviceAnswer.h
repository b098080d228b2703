#pragma once

// What a device write came back with. A write to a device that is not open yet is no refusal:
// the value is kept for the device that opens next.
struct DeviceAnswer
{
    enum Kind { Accepted, NoDevice, Refused };
    Kind kind = Accepted;
    // The device's own error code when refused (0 otherwise).
    int code = 0;

    static DeviceAnswer accepted() { return {}; }
    static DeviceAnswer noDevice() { return {NoDevice, 0}; }
    static DeviceAnswer refused(int code) { return {Refused, code}; }
    bool isRefused() const { return kind == Refused; }
};
