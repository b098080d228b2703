#pragma once

#include "WavelengthCalibrationProbe.h"
#include "app/ConfigManager.h"
#include "TestSpectrometers.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/calibration/WavelengthCalibration.h"
#include "ui/calibration/WavelengthCalibrationHost.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"

#include "ui/plots/QcpInclude.h"

#include <QTableWidget>

#include <memory>

// The page's view of a window: a chosen device key and a bare plot drawn by a plotter of its own.
class FakeWavelengthCalibrationHost : public WavelengthCalibrationHost
{
public:
    FakeWavelengthCalibrationHost() : plotter(nullptr, nullptr)
    {
        plot.resize(800, 400);
        plotter.setPlot(&plot);
    }

    QString selectedDevice() const override { return device; }
    SpectrumPlotter *spectrumPlotter() override { return &plotter; }
    void resetPlotItems() override { ++resets; }

    QString device;
    QCustomPlot plot;
    SpectrumPlotter plotter;
    int resets = 0;
};

// Simulated spectrometers, private settings and a scripted prompter for the wavelength
// calibration page; the device's pauses between slot writes are recorded.
class WavelengthCalibrationFixture : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        settings = std::make_unique<SettingsSandbox>("linecal");
        Prompter::setInstance(&prompter);
        page = std::make_unique<WavelengthCalibration>(testSpectrometers(), host);
        page->setSlotPause([this](int nominal) {
            pauses << nominal;
            if (onPause)
                onPause(pauses.size());
        });
    }

    void TearDown() override
    {
        page.reset();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        settings.reset();
    }

    // Opens the script at USB index 0 and selects it in the "device panel".
    QString selectDevice(const ZelSimDeviceScript &script)
    {
        host.device = openUsb(0, script);
        return host.device;
    }

    // The bytes followed by zeros to size.
    static QByteArray zeroFilled(const QByteArray &bytes, int size) { return bytes.leftJustified(size, '\0', true); }

    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = WavelengthCalibrationProbe::calibrationTable(*page)->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    QColor background(int row, int column) const
    {
        const QTableWidgetItem *item = WavelengthCalibrationProbe::calibrationTable(*page)->item(row, column);
        return item ? item->background().color() : QColor();
    }

    // The EEPROM calls of the log, "method args" each.
    QStringList slotCalls() const
    {
        QStringList out;
        for (const SdkCall &call : sdk->callLog())
            if (call.method.contains("EEPROM"))
                out << call.method + " " + call.args;
        return out;
    }

    std::unique_ptr<SettingsSandbox> settings;
    ScriptedPrompter prompter;
    FakeWavelengthCalibrationHost host;
    std::unique_ptr<WavelengthCalibration> page;
    QList<int> pauses;
    std::function<void(int)> onPause;
};
