#pragma once

#include "app/ConfigManager.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "ui/widgets/SwitchButton.h"
#include "TestSupport.h"

#include <QApplication>
#include <QThreadPool>
#include <QVariantList>

#include <functional>
#include <memory>

// The cooler windows' tests: a simulated spectrometer opened through the real
// SpectrometerManager, fresh settings, a scripted prompter, and the fixed waits
// at a hundredth (the check time-out becomes 50 ms, the refresh period 30 ms).
class TecFixture : public SimulatedSdkFixture
{
protected:
    static constexpr int kIndex = 0;
    static constexpr int kSecondIndex = 1;

    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        settings = std::make_unique<SettingsSandbox>("tec");
        Prompter::setInstance(&prompter);
    }

    void TearDown() override
    {
        // Calls still held inside the simulated device answer, and every pool
        // task ends, before the windows' leftovers and the simulation go.
        for (const char *method : kHeldMethods)
            for (int index : { kIndex, kSecondIndex })
                sdk->releaseDelayed(index, method);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        settings.reset();
    }

    // Attaches and opens a one-channel spectrometer; answers its key.
    QString openDevice(int index = kIndex, const QByteArray &serial = "SIM0001")
    {
        ZelSimDeviceScript s;
        s.channels = { ZelSimDeviceScript::Channel { "SIMTEC", serial } };
        s.pixelCount = 16;
        return openUsb(index, s);
    }

    void preset(const QString &name, const QVariant &value, int index = kIndex)
    {
        sdk->presetSetting(index, 0, name, value);
    }

    // The SDK calls of the method, their argument texts in order.
    QStringList callArgs(const QString &method) const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method == method)
                out << call.args;
        return out;
    }

    static bool waitFor(const std::function<bool()> &condition)
    {
        return TestSupport::waitFor(condition);
    }
    // Waits until the switch's knob has stopped, so it takes a new state.
    static bool settled(SwitchButton *toggle)
    {
        return toggle && waitFor([toggle] { return toggle->isReady(); });
    }
    // Runs the queued work of the GUI thread until the pool is idle and nothing is left.
    static void drain()
    {
        for (int i = 0; i < 3; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    static constexpr const char *kHeldMethods[] = { "getTECModuleCount_COB", "readTECTemperature",
                                                    "getTECTemperature_COB", "hasMultiChannelTECModule",
                                                    "getMultiChannelTECTemperature", "getMultiChannelTECFanCount" };

    std::unique_ptr<SettingsSandbox> settings;
    ScriptedPrompter prompter;
};
