#pragma once

#include "app/WorkbenchCodes.h"
#include "measurement/DeviceAnswer.h"

#include <QString>
#include <QVector>

class CollectThread;
class DeviceSessionHost;
class DeviceWrites;
class SessionSpectrometers;

// Where the acquisition thread's frames come from: the spectrometer it reads (its index among
// those opened together, and its key), the kind of source, and the synchronisation of
// spectrometers opened together. A synchronisation mode goes to the devices first; a mode they
// took is the one in force that steers the thread, a refused one is reported and the mode in force
// stays.
class SessionSource
{
public:
    // thread: the acquisition thread the session drives, as it stands at each call.
    SessionSource(CollectThread *const &thread, DeviceWrites &device, DeviceSessionHost &host,
                  const SessionSpectrometers &spectrometers)
        : thread(thread), device(device), host(host), spectrometers(spectrometers)
    {
    }
    SessionSource(const SessionSource &) = delete;
    SessionSource &operator=(const SessionSource &) = delete;

    // The spectrometer the thread reads; the session asks it its least integration time (1 us
    // when it cannot say).
    void selectDevice(int index, const QString &key);
    int minimumIntegrationUs() const { return minIntegrationUs; }
    // Where the frames come from (an acquisition source kind).
    void setSourceKind(int kind);
    int sourceKind() const;
    // The wavelengths of the source the thread reads, as it reads them.
    QVector<double> sourceWavelengths();
    // The synchronisation of spectrometers opened together (a synchronisation mode).
    DeviceAnswer setSyncMode(int mode);
    // Fewer than two spectrometers: each is read on its own, with nothing to write to them.
    void readIndependently();
    // The synchronisation mode in force.
    int syncMode() const { return sync; }

private:
    // Tests set the least integration time as if the device had reported it.
    friend class DeviceSessionProbe;

    CollectThread *const &thread;
    DeviceWrites &device;
    DeviceSessionHost &host;
    const SessionSpectrometers &spectrometers;
    int minIntegrationUs = 1;
    int sync = SyncIndependent;
};
