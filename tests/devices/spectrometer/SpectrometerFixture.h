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

    // A one-channel device script with a flat dark level and no noise.
    static ZelSimDeviceScript script(const QByteArray &model, const QByteArray &serial, int pixels = 16);
    // Attaches and opens a USB device; answers its first key.
    QString openUsb(int index, const ZelSimDeviceScript &s);

    // Log lines captured since the test began (or since clearLog).
    QStringList logLines() const;
    bool logContains(const QString &text) const;
    void clearLog();

    ZelSDKWrapper *sdk = nullptr;
    SpectrometerManager *manager = nullptr;
};
