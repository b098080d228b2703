#pragma once

// What a device write came back with. A write to a device that is not open yet is no refusal:
// the value is kept for the device that opens next.
struct DeviceAnswer
{
    enum Kind { Accepted, NoDevice, Refused };
    Kind kind = Accepted;
    // The device's own error code when refused (0 otherwise).
    int code = 0;
    // For an integration time: what became of the segmented-integration mode and slice sent with
    // it, answered on their own (the time may be taken and they refused). Accepted when the time
    // was refused: they were not sent.
    Kind segmented = Accepted;
    int segmentedCode = 0;
    // For a light's switch-off: it went out, but the device did not confirm it (no answer, a
    // failure, or a state still emitting), so the light may still burn.
    bool unconfirmed = false;
    // For a light's switch-off: a device answered it and confirmed it.
    bool offConfirmed = false;

    static DeviceAnswer accepted() { return {}; }
    static DeviceAnswer noDevice() { return {NoDevice, 0}; }
    static DeviceAnswer refused(int code) { return {Refused, code}; }
    static DeviceAnswer ofCode(int code, int noDeviceCode)
    {
        return code == 0 ? accepted() : code == noDeviceCode ? noDevice() : refused(code);
    }
    // What a keyed spectrometer operation answered: 0 taken, anything else refused (an unknown
    // key's -2 too).
    static DeviceAnswer ofKeyedCode(int code) { return code == 0 ? accepted() : refused(code); }
    bool isRefused() const { return kind == Refused; }
    bool segmentedRefused() const { return segmented == Refused; }
};
