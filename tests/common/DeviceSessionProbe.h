#pragma once

#include "measurement/DeviceSession.h"
#include "acquisition/Fastsave.h"
#include "measurement/AcquisitionThreadHost.h"

#include <memory>

class CollectThread;

// What a test reaches inside a device session that the program reaches only through the
// session's own calls: the thread it drives (a stand-in may take its place), the thread it made,
// the writer of fast-saved frames, the values the thread reads (with its view of them and its sink), and the run's fast-save names.
class DeviceSessionProbe
{
public:
    static CollectThread *&thread(DeviceSession &session) { return session.collectThread; }
    static CollectThread *ownThread(DeviceSession &session) { return session.ownedThread.get(); }
    static std::unique_ptr<Fastsave> &fastSave(DeviceSession &session) { return session.fastSaveFiles.fastSave; }
    static std::unique_ptr<AcquisitionThreadHost> &threadHost(DeviceSession &session) { return session.threadHost; }
    static QString &fastSaveBasePath(DeviceSession &session) { return session.fastSaveFiles.fastSaveBasePath; }
    static int &fastSaveCounter(DeviceSession &session) { return session.fastSaveFiles.fastSaveNumber; }
    // The integration time and segmented mode in force, as if the device had taken them.
    static quint64 &integrationTimeInForce(DeviceSession &session) { return session.integrationWrites.integrationUs; }
    static short &segmentalMode(DeviceSession &session) { return session.integrationWrites.segmental; }
    // The least integration time, as if the selected device had reported it.
    static int &minimumIntegrationUs(DeviceSession &session) { return session.readSource.minIntegrationUs; }
};
