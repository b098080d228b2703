#pragma once

#include "ChildWidget.h"
#include "DevicePanelProbe.h"
#include "ui/imaging/CameraSettingsWidget.h"
#include "acquisition/CollectThread.h"
#include "app/ConfigManager.h"
#include "ui/devicepanel/DevicePanel.h"
#include "app/FixedWaits.h"
#include "ui/mainwindow/MainWindow.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "identification/PythonProcess.h"
#include "remote/RemoteManager.h"
#include "ui/mainwindow/SpectrometerControl.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "RemotePeerRecorder.h"
#include "TestSupport.h"
#include "imaging/camera/ToupCameraThread.h"
#include "app/WorkbenchState.h"
#include "ui/app/WelcomeDialog.h"
#include "platform/zelsdk/ZelSDKWrapper.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>
#include "MainWindowProbe.h"

// Readable failure messages for texts.
// Chooses a running mode through its "模式" menu action; false for a mode without one.
inline bool triggerRunningModeAction(MainWindow *w, int mode)
{
    switch (mode) {
    case 0: w->action("normalRunningModeAct")->trigger(); return true;
    case 1: w->action("ramanRunningModeAct")->trigger(); return true;
    case 11: w->action("transRunningModeAct")->trigger(); return true;
    case 21: w->action("reflexRunningModeAct")->trigger(); return true;
    case 31: w->action("radiaRunningModeAct")->trigger(); return true;
    case 41: w->action("absorbRunningModeAct")->trigger(); return true;
    case 51: w->action("concentrationRunningModeAct")->trigger(); return true;
    case 61: w->action("lasergaugeRunningModeAct")->trigger(); return true;
    default: return false;
    }
}

// Writes down the registry calls of the shutdown; with a probe, also what the probe reads at each
// call (what the steps before it have done by then).
class RecordingSpectrometerControl : public SpectrometerControl
{
public:
    int setTriggerMode(const QString &key, int mode) override
    {
        note(QString("SpectrometerManager::setTriggerMode(%1,%2)").arg(key).arg(mode));
        return 0;
    }
    int closeSpectrometers(int kind) override
    {
        note(QString("SpectrometerManager::closeSpectrometers(%1)").arg(kind));
        return 0;
    }
    void clear()
    {
        calls.clear();
        probed.clear();
    }

    QStringList calls;
    std::function<QString()> probe;
    QStringList probed;

private:
    void note(const QString &call)
    {
        calls << call;
        if (probe)
            probed << probe();
    }
};

// Each test gets fresh settings folders, a scripted prompter and a new window.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = std::make_unique<SettingsSandbox>("window");
        root = settings->root();
        store = settings->store();
        // The chooser stays out of the way unless a test asks for it.
        store->setShowNotice(0);
        Prompter::setInstance(&prompter);
        SpectrometerControl::setInstance(&spectrometers);
    }

    void TearDown() override
    {
        spectrometers.probe = nullptr;
        // A link a test stood for, or started, and the camera end with the window that owns them.
        MainWindow::resetInstance();
        PythonProcess::resetInstance();
        Prompter::setInstance(nullptr);
        SpectrometerControl::setInstance(nullptr);
        settings.reset();
    }

    MainWindow *open()
    {
        window = MainWindow::getInstance();
        return window;
    }

    // What the shutdown has done: the analysis service told to stop, the acquisition thread
    // ended, the light held off with "激光关闭" ticked, the camera open or not.
    QString shutdownProgress() const
    {
        DevicePanel *panel = panelsOf(window).devicePanel;
        return QString("service stopped %1, acquisition ended %2, light off %3, camera open %4")
            .arg(int(PythonProcess::getInstance()->isStopRequested()))
            .arg(int(!panel->session().status().acquisitionRunning()))
            .arg(int(DevicePanelProbe::laserSwitching(*panel) == CollectThread::LaserHeld && childNamed<QRadioButton>(*panel, "laserOffRadio")->isChecked()))
            .arg(int(MainWindowProbe(window).cameraThread().isCameraOpen()));
    }

    // Puts the light on automatic and the camera open, so that the shutdown's steps show, and
    // reads the progress at each registry call.
    void watchShutdown(MainWindow *w)
    {
        window = w;
        DevicePanelProbe::setLaserSwitching(*panelsOf(w).devicePanel, CollectThread::LaserAuto);
        MainWindowProbe(w).cameraThread().openCamera(0);
        spectrometers.clear();
        spectrometers.probe = [this] { return shutdownProgress(); };
    }

    // The registry was asked after the steps before it had run, and the camera closed after it.
    void expectShutdown(const QStringList &registry)
    {
        EXPECT_EQ(spectrometers.calls, registry);
        ASSERT_EQ(spectrometers.probed.size(), registry.size());
        for (const QString &progress : spectrometers.probed)
            EXPECT_EQ(progress, QString("service stopped 1, acquisition ended 1, light off 1, camera open 1"));
        EXPECT_EQ(shutdownProgress(), QString("service stopped 1, acquisition ended 1, light off 1, camera open 0"));
    }

    static bool waitFor(const std::function<bool()> &condition, int ceilingMs = TestSupport::waitCeilingMs)
    {
        return TestSupport::waitFor(condition, ceilingMs);
    }

    // The stage panel starts the camera shortly after the window's start. A test that opens the
    // camera itself waits for that start to reach the camera's thread, ends it and closes what it
    // opened, so the camera is closed whatever the start had got to.
    static bool closePanelCamera()
    {
        ToupCameraThread *camera = &MainWindowProbe(MainWindow::getInstance()).cameraThread();
        if (!waitFor([camera] { return camera->isRunning() || camera->isFinished(); }))
            return false;
        camera->endStart();
        camera->stopCamera();
        camera->closeCamera();
        return !camera->isCameraOpen();
    }

    std::unique_ptr<SettingsSandbox> settings;
    QString root;
    ConfigManager *store = nullptr;
    ScriptedPrompter prompter;
    RecordingSpectrometerControl spectrometers;
    RemotePeerRecorder remotePeer;
    MainWindow *window = nullptr;
};

// A prompter that runs a scripted hand on each modal dialog instead of an event loop.
class DialogHandPrompter : public ScriptedPrompter
{
public:
    std::function<void(QDialog *)> hand;
    int execDialog(QDialog *dialog) override
    {
        if (hand)
            hand(dialog);
        return ScriptedPrompter::execDialog(dialog);
    }
};

// The window on the simulated spectrometer SDK: fixed waits shortened, the SDK and the device
// registry fresh before and after each test.
class SimulatedSdkWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FixedWaits::setScale(0.01);
        sdk = ZelSDKWrapper::getInstance();
        sdk->resetSimulation();
        SpectrometerManager::resetInstance();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SpectrometerManager::resetInstance();
        sdk->resetSimulation();
        FixedWaits::setScale(1.0);
    }
    ZelSDKWrapper *sdk = nullptr;
};
