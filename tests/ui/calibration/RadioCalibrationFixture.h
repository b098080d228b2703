/*
 * Gives each panel test its own settings, folders and answers, so that nothing carries over from
 * one test to the next. A test seeds store and calibrationDir() first, then calls makePanel,
 * because the panel takes its stored lamps and its list of calibrations while it is being built.
 * After that it queues frames and answers, presses buttons, and reads the outcome from prompter,
 * host and the files.
 */
#pragma once

#include "app/ConfigManager.h"
#include "TestSpectrometers.h"
#include "app/FixedWaits.h"
#include "ui/calibration/NewRadioCalibration.h"
#include "RadiometryTestSupport.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include <QFileInfo>

#include <memory>

// Simulated spectrometers, private settings, a fresh application folder and a scripted prompter
// for the tests of the calibration widgets.
class RadioCalibrationFixture : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        settings = std::make_unique<SettingsSandbox>("radiocal");
        store = settings->store();
        app = std::make_unique<AppFolder>();
        Prompter::setInstance(&prompter);
        lampDir = TestSupport::makeTempDir("lamps");
    }

    void TearDown() override
    {
        // The panel goes first, while the prompter, the folder and the simulated devices it works
        // with are still there.
        panel.reset();
        // The prompter is a member of this fixture, so the global pointer to it must not outlive
        // the test.
        Prompter::setInstance(nullptr);
        app.reset();
        SimulatedSdkFixture::TearDown();
        settings.reset();
    }

    // A spectrometer of n pixels whose axis is first + step · pixel.
    QString openDevice(int index, const QByteArray &serial, double first, double step, int pixels = 512)
    {
        ZelSimDeviceScript script;
        script.channels = {ZelSimDeviceScript::Channel{"SIM512", serial}};
        script.pixelCount = pixels;
        // Constant term first, then the slope: 200 and 0.9 over 512 pixels run from 200 to 200 +
        // 0.9 · 511 = 659.9.
        script.wavelengthPolynomial = {first, step};
        return openUsb(index, script);
    }

    QVector<double> axisOf(const QString &key)
    {
        QVector<double> axis;
        manager->getWavelengths(key, axis);
        return axis;
    }

    // Writes a certified lamp file and returns its path.
    QString lampFile(const QString &name, double from, double to, double step, double (*lamp)(double),
                     const QString &label = "W/(sr*m^2)")
    {
        QVector<double> wl, values;
        LampModel::table(from, to, step, lamp, wl, values);
        const QString path = lampDir + '/' + name;
        LampModel::writeFile(path, LampModel::lampFile(label, wl, values));
        return path;
    }

    NewRadioCalibration *makePanel()
    {
        // A second call destroys the earlier panel, so pointers from before it dangle.
        panel = std::make_unique<NewRadioCalibration>(testSpectrometers(), &host);
        return panel.get();
    }

    QString calibrationDir() const { return app->calibrationDir(); }

    std::unique_ptr<SettingsSandbox> settings;
    ConfigManager *store = nullptr;
    std::unique_ptr<AppFolder> app;
    ScriptedPrompter prompter;
    FakeRadiometryHost host;
    QString lampDir;
    std::unique_ptr<NewRadioCalibration> panel;
};
