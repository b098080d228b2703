#pragma once

#include "app/FixedWaits.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

// The base of tests that drive spectrometers through the simulated SDK: every
// test starts with an empty simulation, a new SpectrometerManager and a capture
// of the debug log, and ends with all three dropped. The fixed waits of the
// simulated devices are shortened by waitScale (they stand for pauses of real
// hardware; nothing here waits for another process).
// A fixture that also sandboxes the settings ends this fixture first: the
// manager's correction reader thread reads the settings until the manager joins it.
class SimulatedSdkFixture : public ::testing::Test
{
protected:
    explicit SimulatedSdkFixture(double waitScale = 0.01) : waitScale(waitScale) {}

    void SetUp() override
    {
        FixedWaits::setScale(waitScale);
        sdk = ZelSDKWrapper::getInstance();
        sdk->resetSimulation();
        SpectrometerManager::resetInstance();
        manager = SpectrometerManager::getInstance();
        clearLog();
        previousHandler = qInstallMessageHandler(&SimulatedSdkFixture::capture);
        // The read path's per-frame notes are off unless asked for; the tests read them.
        QLoggingCategory::setFilterRules(QStringLiteral("tarvex.spectrometer.read.debug=true"));
    }

    void TearDown() override
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previousHandler);
        SpectrometerManager::resetInstance();
        sdk->resetSimulation();
        FixedWaits::setScale(1.0);
    }

    // Attaches a USB device at the index and opens it; answers its first key.
    QString openUsb(int index, const ZelSimDeviceScript &s)
    {
        sdk->attachUsbDevice(index, s);
        QStringList keys;
        EXPECT_EQ(manager->openSpectrometer(index, keys), 0);
        return keys.value(0);
    }

    // Debug-log lines captured since the test began (or since clearLog).
    static QStringList logLines()
    {
        std::lock_guard<std::mutex> guard(logMutex());
        return lines();
    }
    // Whether a captured line contains the text.
    static bool logContains(const QString &text)
    {
        for (const QString &line : logLines())
            if (line.contains(text))
                return true;
        return false;
    }
    // How many captured lines equal the text.
    static int logCount(const QString &text)
    {
        int n = 0;
        for (const QString &line : logLines())
            if (line == text)
                ++n;
        return n;
    }
    static void clearLog()
    {
        std::lock_guard<std::mutex> guard(logMutex());
        lines().clear();
    }

    ZelSDKWrapper *sdk = nullptr;
    SpectrometerManager *manager = nullptr;

private:
    static std::mutex &logMutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    static void capture(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        std::lock_guard<std::mutex> guard(logMutex());
        lines() << text;
    }

    double waitScale;
    QtMessageHandler previousHandler = nullptr;
};
