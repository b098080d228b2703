#pragma once

#include "acquisition/CollectThread.h"
#include "FakeAcquisitionHost.h"
#include "FakeLaserSerialPort.h"
#include "FakeSerialLaser.h"
#include "FakeUsbLaser.h"
#include "ProcedureLog.h"
#include "RecordingCollectThread.h"

#include "app/ConfigManager.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"

#include <QStringList>

#include <memory>

// A fresh settings store, simulated SDK, manager and direct-link cache per test,
// fake neighbours and lasers, and a capture of the debug log (SimulatedSdkFixture,
// with the devices' fixed waits at a tenth unless a test asks for another scale:
// a test whose device is a live process keeps the waits at their working length).
class AcquisitionFixture : public SimulatedSdkFixture
{
protected:
    explicit AcquisitionFixture(double waitScale = 0.1) : SimulatedSdkFixture(waitScale) {}
    void SetUp() override;
    void TearDown() override;

    CollectThread::LaserDrivers fakeDrivers();
    std::unique_ptr<RecordingCollectThread> makeThread(bool blockContinuous = false);

    // A one-channel simulated device whose axis starts at firstNm.
    static ZelSimDeviceScript script(const QByteArray &model, const QByteArray &serial, double firstNm = 200.0,
                                     int pixels = 16);

    std::unique_ptr<SettingsSandbox> settings;
    ConfigManager *config = nullptr;
    FakeAcquisitionHost host;
    FakeUsbLaser usbLaser;
    FakeLaserSerialPort laserPort;
    FakeSerialLaser serialLaser;
    ProcedureLog procedures;
};
