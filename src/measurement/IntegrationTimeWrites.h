#pragma once

#include "measurement/DeviceAnswer.h"

#include <QtGlobal>

class DeviceSessionHost;
class DeviceWrites;

// The integration time and the segmented integration of the spectrometer in use, as the operator
// writes them: each write goes to the device first; a value it took is stored and becomes the
// one in force, a refused one is reported to the operator and the value in force stays.
class IntegrationTimeWrites
{
public:
    IntegrationTimeWrites(DeviceWrites &device, DeviceSessionHost &host) : device(device), host(host) {}
    IntegrationTimeWrites(const IntegrationTimeWrites &) = delete;
    IntegrationTimeWrites &operator=(const IntegrationTimeWrites &) = delete;

    // The time goes to the device first; a time it took (or one kept for a device not open yet)
    // is stored and becomes the time in force. The segmented mode and slice go with a time the
    // device took and are answered on their own (see setSegmentedIntegration).
    DeviceAnswer setIntegrationTime(quint64 us, short segmentalMode, int sliceUs);
    // The last integration time the device took (0: none yet).
    quint64 integrationTimeUs() const { return integrationUs; }
    // The segmented-integration mode and slice (microseconds) alone. A mode or slice the device
    // refused is reported as such, apart from the time, and the setting in force stays: the
    // answer's segmented part tells the caller to show it again.
    DeviceAnswer setSegmentedIntegration(short segmentalMode, int sliceUs);
    // The segmented-integration mode and slice the device last took (mode 0 and slice 0: none
    // yet).
    short segmentalMode() const { return segmental; }
    int sliceUs() const { return slice; }

private:
    // Tests set the values in force through their probe (tests/common).
    friend class DeviceSessionProbe;

    void takeSegmented(DeviceAnswer::Kind kind, int code, short segmentalMode, int sliceUs);

    DeviceWrites &device;
    DeviceSessionHost &host;
    quint64 integrationUs = 0;
    short segmental = 0;
    int slice = 0;
};
