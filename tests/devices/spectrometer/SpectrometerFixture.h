#pragma once

#include "ConfigManager.h"
#include "SpectrometerManager.h"
#include "ZelSDKWrapper.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <mutex>

// A fresh simulated SDK and a fresh manager for every test, plus a capture of
// the debug log so tests can read the manager's log lines.
class SpectrometerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A one-channel device script, dark level 1000 + pixel index, no noise.
    static ZelSimDeviceScript script(const QByteArray &model, const QByteArray &serial, int pixels = 16);
    // Attaches and opens a USB device; answers its first key.
    QString openUsb(int index, const ZelSimDeviceScript &s);

    // Starts the correction reader and waits (bounded) until it handed over.
    bool readCorrectionData();
    // The key's device folder of the settings store.
    static QString deviceDir(const QString &key);

    // Log lines captured since the test began (or since clearLog).
    QStringList logLines() const;
    bool logContains(const QString &text) const;
    void clearLog();

    ZelSDKWrapper *sdk = nullptr;
    SpectrometerManager *manager = nullptr;
};
