#pragma once

#include "CallTrace.h"
#include "CameraSettingsWidget.h"
#include "ConfigManager.h"
#include "FixedWaits.h"
#include "MainWindow.h"
#include "Prompter.h"
#include "SettingsSandbox.h"
#include "PythonProcess.h"
#include "SpectrometerControl.h"
#include "SpectrometerManager.h"
#include "TestSupport.h"
#include "ToupCameraThread.h"
#include "WelcomeDialog.h"
#include "ZelSDKWrapper.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages for texts.
// Chooses a running mode through its "模式" menu action; false for a mode without one.
inline bool triggerRunningModeAction(MainWindow *w, int mode)
{
    switch (mode) {
    case 0: w->normalRunningModeAct->trigger(); return true;
    case 1: w->ramanRunningModeAct->trigger(); return true;
    case 11: w->transRunningModeAct->trigger(); return true;
    case 21: w->reflexRunningModeAct->trigger(); return true;
    case 31: w->radiaRunningModeAct->trigger(); return true;
    case 41: w->absorbRunningModeAct->trigger(); return true;
    case 51: w->concentrationRunningModeAct->trigger(); return true;
    case 61: w->lasergaugeRunningModeAct->trigger(); return true;
    default: return false;
    }
}

// Records the registry calls of the shutdown beside the other neighbours' calls.
class RecordingSpectrometerControl : public SpectrometerControl
{
public:
    int setTriggerMode(const QString &key, int mode) override
    {
        CallTrace::record(QString("SpectrometerManager::setTriggerMode(%1,%2)").arg(key).arg(mode));
        return 0;
    }
    int closeSpectrometers(int kind) override
    {
        CallTrace::record(QString("SpectrometerManager::closeSpectrometers(%1)").arg(kind));
        return 0;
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
        CallTrace::clear();
    }

    void TearDown() override
    {
        MainWindow::resetInstance();
        WelcomeDialog::resetInstance();
        PythonProcess::resetInstance();
        ToupCameraThread::resetInstance();
        CameraSettingsWidget::resetInstance();
        Prompter::setInstance(nullptr);
        SpectrometerControl::setInstance(nullptr);
        settings.reset();
        CallTrace::clear();
    }

    MainWindow *open()
    {
        window = MainWindow::getInstance();
        return window;
    }

    static bool waitFor(const std::function<bool()> &condition, int ceilingMs = TestSupport::waitCeilingMs)
    {
        return TestSupport::waitFor(condition, ceilingMs);
    }

    std::unique_ptr<SettingsSandbox> settings;
    QString root;
    ConfigManager *store = nullptr;
    ScriptedPrompter prompter;
    RecordingSpectrometerControl spectrometers;
    MainWindow *window = nullptr;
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
