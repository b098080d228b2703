// The values the acquisition thread reads of the device panel and the main window: written by
// the GUI thread while another thread reads them all.
#include "PanelAcquisitionHost.h"
#include "WorkbenchState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Drives one host through its reader and writer interfaces, first with nothing attached, then with
// a workbench and window values shared between two threads. Unattached, the getters give fixed
// defaults, while device count and temperature are still kept in the host's own atomics. Attached,
// the main thread stores changing settings and then a final set; the reader polls until it meets
// that set, storing a count and a temperature on each pass.
TEST(PanelAcquisitionHost, WithoutAWindowItAnswersAsAnIdleWindow)
{
    PanelAcquisitionHost host;
    EXPECT_EQ(host.triggerMode(), 0);
    EXPECT_EQ(host.collectState(), 0);
    EXPECT_EQ(host.displayMode(), 1);
    EXPECT_FALSE(host.showDeviceTemperature());
    EXPECT_FALSE(host.timeSeriesTemperatureEnabled());
    host.setDeviceCount(2);
    host.setDeviceTemperature(31.5f);
    host.setTriggerMode(4);
    host.setCollectState(1);
    EXPECT_EQ(host.listedDeviceCount.load(), 2);
    EXPECT_FLOAT_EQ(host.lastTemperature.load(), 31.5f);
    // The 4 set above had no workbench to go to, so the mode still reads 0.
    EXPECT_EQ(host.triggerMode(), 0);
}

TEST(PanelAcquisitionHost, TheThreadSeesTheWindowAndPanelValues)
{
    WorkbenchState workbench;
    std::atomic<int> count{0};
    std::atomic<bool> showTemperature{false}, seriesTemperature{false};
    std::atomic<float> temperature{0.0f};
    // Declared after the workbench and the atomics it gets pointers to, so it is destroyed before
    // them.
    PanelAcquisitionHost host;
    host.setState(&workbench);
    WindowAcquisitionValues values;
    values.deviceCount = &count;
    values.showDeviceTemperature = &showTemperature;
    values.timeSeriesTemperatureEnabled = &seriesTemperature;
    values.deviceTemperature = &temperature;
    host.setWindow(values);

    // The reader stops once it has seen the last values the writer stores.
    std::atomic<bool> sawLast{false};
    std::thread reader([&] {
        const AcquisitionView &view = host;
        AcquisitionSink &sink = host;
        for (int i = 0; !sawLast.load(); ++i) {
            const bool last = view.triggerMode() == 8 && view.collectState() == 2 && view.displayMode() == 3
                              && view.showDeviceTemperature() && view.timeSeriesTemperatureEnabled()
                              && view.spectrumInProcessing() && view.serialSpectrometerConnected()
                              && view.xenonFlashBoxChecked();
            sink.setDeviceCount(i % 3);
            sink.setDeviceTemperature(float(i % 50));
            if (last)
                sawLast.store(true);
        }
    });
    for (int i = 0; i < 1000; ++i) {
        workbench.setTriggerMode(i % 8);
        workbench.setCollectState(i % 2);
        workbench.setDisplayMode(1 + i % 2);
        showTemperature.store(i % 2 == 0);
        seriesTemperature.store(i % 3 == 0);
        host.processingSpectrum.store(i % 2 == 1);
        host.serialConnected.store(i % 4 == 1);
        host.xenonBoxChecked.store(i % 5 == 1);
        (void)count.load();
        (void)temperature.load();
    }
    // The loop stays within 0-7, 0-1 and 1-2, so 8, 2 and 3 can only be these last values.
    workbench.setTriggerMode(8);
    workbench.setCollectState(2);
    workbench.setDisplayMode(3);
    // Flags have no unused value and must be set here: i = 999 leaves the device temperature,
    // serial and xenon flags false, and the reader would not finish.
    showTemperature.store(true);
    seriesTemperature.store(true);
    host.processingSpectrum.store(true);
    host.serialConnected.store(true);
    host.xenonBoxChecked.store(true);
    // The reader ends only after all eight values matched in one pass, so a lost one shows as a
    // hang. Once joined, no store can fall between the two loads compared below.
    reader.join();
    EXPECT_TRUE(sawLast.load());
    EXPECT_GE(count.load(), 0);
    EXPECT_LE(count.load(), 2);
    EXPECT_EQ(host.listedDeviceCount.load(), count.load());
}
