#pragma once

#include "app/ConfigManager.h"
#include "SimulatedSdkFixture.h"

// A fresh simulated SDK and a fresh manager for every test, plus a capture of
// the debug log so tests can read the manager's log lines.
class SpectrometerFixture : public SimulatedSdkFixture
{
protected:
    void TearDown() override;

    // A one-channel device script, dark level 1000 + pixel index, no noise.
    static ZelSimDeviceScript script(const QByteArray &model, const QByteArray &serial, int pixels = 16);

    // Starts the correction reader and waits (bounded) until it handed over.
    bool readCorrectionData();
    // The key's device folder of the settings store.
    static QString deviceDir(const QString &key);
};
