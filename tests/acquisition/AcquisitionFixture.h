#pragma once

#include "CollectThread.h"
#include "FakeAcquisitionHost.h"
#include "FakeLaserSerialPort.h"
#include "FakeSerialLaser.h"
#include "FakeUsbLaser.h"
#include "ProcedureLog.h"
#include "RecordingCollectThread.h"

#include "ConfigManager.h"
#include "SpectrometerManager.h"
#include "ZelSDKWrapper.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

// A fresh settings store, simulated SDK, manager and direct-link cache per test,
// fake neighbours and lasers, and a capture of the debug log.
class AcquisitionFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    CollectThread::LaserDrivers fakeDrivers();
    std::unique_ptr<RecordingCollectThread> makeThread(bool blockContinuous = false);

    // A one-channel simulated device whose axis starts at firstNm.
    static ZelSimDeviceScript script(const QByteArray &model, const QByteArray &serial, double firstNm = 200.0,
                                     int pixels = 16);
    // Attaches and opens a USB device; answers its key.
    QString openUsb(int index, const ZelSimDeviceScript &s);

    QStringList logLines() const;
    int logCount(const QString &text) const;
    void clearLog();

    ZelSDKWrapper *sdk = nullptr;
    SpectrometerManager *manager = nullptr;
    ConfigManager *config = nullptr;
    FakeAcquisitionHost host;
    FakeUsbLaser usbLaser;
    FakeLaserSerialPort laserPort;
    FakeSerialLaser serialLaser;
    ProcedureLog procedures;
};
