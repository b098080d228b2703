#pragma once

// A device panel over the simulated SDK with fake lasers on interfaces 1, 2 and 3 and a window
// played by hooks that record what the panel asks of it.
#include "ChildWidget.h"
#include "CollectThreadProbe.h"
#include "DevicePanelProbe.h"
#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "DeviceSessionProbe.h"
#include "FakeLaserSerialPort.h"
#include "FakeSerialLaser.h"
#include "FakeUsbLaser.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "PanelHookHosts.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"

#include <QMap>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <memory>

// An acquisition thread whose single reads wait until released and whose continuous loops run
// until the task changes, switching nothing themselves.
class PanelThread : public CollectThread
{
public:
    PanelThread(AcquisitionThreadHost &host, const LaserDrivers &drivers)
        : CollectThread(&host.view, &host.sink, drivers)
    {
    }
    QSemaphore started;
    QSemaphore release;

protected:
    void single()
    {
        started.release();
        release.acquire();
    }
    void loop()
    {
        started.release();
        while (continuing())
            QThread::msleep(1);
    }
    void collectSingle() override { single(); }
    void collectSingleWithLaser(int) override { single(); }
    void collectDark() override { single(); }
    void collectContinuous() override { loop(); }
    void collectContinuousWithLaser(bool) override { loop(); }
    void collectContinuousWithLaserPort() override { loop(); }
    void collectContinuousWithUsbLaser() override { loop(); }
    void collectContinuousWithSerialLaser() override { loop(); }
    void collectContinuousHighSpeed() override { loop(); }
};

class PanelControlsFixture : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("panelcontrols");
        Prompter::setInstance(&prompter);
        usb.found.store(1);
    }
    void TearDown() override
    {
        dropPanel();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }
    ConfigManager *store() const { return sandbox->store(); }
    LaserDrivers drivers() { return LaserDrivers{&usb, &port, &module}; }

    // Built in Raman mode (the laser preset), then a choice left outside Raman so that a changed
    // interface row starts no scan unless a test asks for Raman; the running code stays Raman's.
    DevicePanel &makePanel()
    {
        store()->setRunningMode(RUNNING_MODE_RAMAN);
        panel = std::make_unique<DevicePanel>();
        panel->workbenchState().chooseRunningMode(RUNNING_MODE_SPECTROMETER);
        panel->workbenchState().setRunningMode(RUNNING_MODE_RAMAN);
        DevicePanel &p = *panel;
        p.skipStartupScan();
        DevicePanelProbe::setLaserDrivers(p, drivers());
        thread = std::make_unique<PanelThread>(*DeviceSessionProbe::threadHost(p.session()), drivers());
        DeviceSessionProbe::thread(p.session()) = thread.get();
        hooks.setSerialLaserExcitation = [this](double nm) { excitations << nm; };
        hooks.setWindowActionEnabled = [this](const QString &text, bool on) { actions[text] = on; };
        hooks.setWindowActionVisible = [this](const QString &text, bool on) { visibleActions[text] = on; };
        hooks.remoteClientConnected = [this] { return clientConnected; };
        hooks.remoteSendLampSwitch = [this](bool open) {
            lampRequests << open;
            return true;
        };
        hooks.setSerialActionText = [this](const QString &text) { serialActionText = text; };
        hookHosts.install(p);
        return p;
    }
    // Ends the thread, then drops panel and thread (a test that builds several panels).
    void dropPanel()
    {
        if (thread) {
            thread->setTask(CollectThread::TaskScan);
            thread->release.release(100);
            thread->wait(TestSupport::waitCeilingMs);
        }
        // The thread reads the panel's host until it is gone.
        thread.reset();
        panel.reset();
    }
    // Attaches a USB spectrometer and lists it in the panel (selected).
    QString listDevice(int index = 0, const QByteArray &serial = "SIB~PNL0001", int pixels = 64)
    {
        ZelSimDeviceScript s;
        s.channels = {{"SIM2048", serial}};
        s.pixelCount = pixels;
        const QString key = openUsb(index, s);
        childNamed<NoWheelComboBox>(*panel, "deviceCombo")->addItem(key);
        childNamed<NoWheelComboBox>(*panel, "deviceCombo")->setCurrentIndex(childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() - 1);
        return key;
    }
    QStringList sdkCalls(const QString &method) const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method == method)
                out << call.args;
        return out;
    }
    // Starts the panel's thread on a task that runs until stopped (continuous) or released.
    void startThread(int task)
    {
        CollectThreadProbe::deviceCount(*thread).store(1);
        thread->setTask(task);
        thread->start();
        thread->started.acquire();
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    FakeUsbLaser usb;
    FakeLaserSerialPort port;
    FakeSerialLaser module;
    PanelHooks hooks;
    PanelHookHosts hookHosts{hooks};
    std::unique_ptr<DevicePanel> panel;
    std::unique_ptr<PanelThread> thread;
    QList<double> excitations;
    QMap<QString, bool> actions;
    QMap<QString, bool> visibleActions;
    bool clientConnected = false;
    QList<bool> lampRequests;
    QString serialActionText;
};
