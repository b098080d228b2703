#pragma once

#include "CallTrace.h"
#include "ConfigManager.h"
#include "FixedWaits.h"
#include "MainWindow.h"
#include "Prompter.h"
#include "PythonProcess.h"
#include "SpectrometerControl.h"
#include "TestSupport.h"
#include "ToupCameraThread.h"
#include "WelcomeDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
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
        root = TestSupport::makeTempDir("window");
        qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
        ConfigManager::resetInstance();
        store = ConfigManager::getInstance();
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
        Prompter::setInstance(nullptr);
        SpectrometerControl::setInstance(nullptr);
        ConfigManager::resetInstance();
        CallTrace::clear();
    }

    MainWindow *open()
    {
        window = MainWindow::getInstance();
        return window;
    }

    // Processes events until the condition holds or a generous limit passes.
    static bool waitFor(const std::function<bool()> &condition, int limitMs = 10000)
    {
        for (int waited = 0; waited < limitMs; waited += 5) {
            if (condition())
                return true;
            QTest::qWait(5);
        }
        return condition();
    }

    QString root;
    ConfigManager *store = nullptr;
    ScriptedPrompter prompter;
    RecordingSpectrometerControl spectrometers;
    MainWindow *window = nullptr;
};
