// The temperature text of the main window, refreshed after each spectrum.
#include "AcquisitionFixture.h"

#include <QCoreApplication>

#include <thread>

// Lets a test call the update from outside the GUI thread, as the label may be written in the GUI
// thread alone.
class TemperatureTest : public AcquisitionFixture
{
protected:
    // Runs updateTemperatureText in a plain worker thread, then lets the test
    // thread (the GUI thread here) run what was queued to it.
    void updateFromWorker(CollectThread &thread)
    {
        std::thread worker([&thread] { thread.updateTemperatureText(); });
        // After the join the text is already queued, so one round of events delivers it. The
        // update must not wait for the GUI thread, which is blocked here.
        worker.join();
        QCoreApplication::processEvents();
    }
};

TEST_F(TemperatureTest, BothSwitchesOffEmptyTheLabel)
{
    const QString key = openUsb(0, script("SIM2048", "SIB~USB0001"));
    sdk->setTemperature(0, 31.25f);
    auto thread = makeThread();
    thread->setDeviceKey(key);
    updateFromWorker(*thread);
    // The label is written once with an empty text, so an older temperature does not stay on show.
    EXPECT_EQ(host.temperatureTexts(), QStringList { QString() });
    EXPECT_EQ(host.temperature.load(), -1.0f) << "no device read";
}

TEST_F(TemperatureTest, EitherSwitchShowsTheDeviceTemperatureWrittenInTheGuiThread)
{
    const QString key = openUsb(0, script("SIM2048", "SIB~USB0001"));
    sdk->setTemperature(0, 31.25f);
    auto thread = makeThread();
    thread->setDeviceKey(key);
    // Both switches off is the case of the test above; these are the other three combinations.
    const struct { bool live, series; } cases[] = { { true, false }, { false, true }, { true, true } };
    for (const auto &c : cases) {
        host.liveTemperature.store(c.live);
        host.seriesTemperature.store(c.series);
        updateFromWorker(*thread);
    }
    EXPECT_EQ(host.temperatureTexts(), (QStringList { QStringLiteral("当前温度:31.25℃"), QStringLiteral("当前温度:31.25℃"), QStringLiteral("当前温度:31.25℃") }));
    // 31.25 is exact as a float, so plain equality works.
    EXPECT_EQ(host.temperature.load(), 31.25f);
    for (QThread *writer : host.temperatureTextThreads())
        EXPECT_EQ(writer, QThread::currentThread());
}

TEST_F(TemperatureTest, NumbersUseSixSignificantDigitsAndAFailedReadShowsZero)
{
    const QString key = openUsb(0, script("SIM2048", "SIB~USB0001"));
    auto thread = makeThread();
    host.liveTemperature.store(true);
    const struct { float celsius; const char *text; } cases[] = {
        { 25.5f, "当前温度:25.5℃" },
        { -3.0f, "当前温度:-3℃" },
        { 36.123456f, "当前温度:36.1235℃" },
    };
    thread->setDeviceKey(key);
    for (const auto &c : cases) {
        sdk->setTemperature(0, c.celsius);
        updateFromWorker(*thread);
        // The host keeps the texts of earlier rounds, so the last one belongs to this case.
        EXPECT_EQ(host.temperatureTexts().last(), QString::fromUtf8(c.text)) << c.text;
    }
    // No device has this key. The failed read must replace the 36.1235 of the last case with 0, in
    // the text and in the stored value.
    thread->setDeviceKey("NOPE-1");
    updateFromWorker(*thread);
    EXPECT_EQ(host.temperatureTexts().last(), QStringLiteral("当前温度:0℃"));
    EXPECT_EQ(host.temperature.load(), 0.0f);
}
