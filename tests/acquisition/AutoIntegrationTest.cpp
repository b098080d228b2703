// The automatic exposure's search: the time found for each device, its hand-over
// to the host in the GUI thread, the segmenting mode kept, and a stop.
#include "AutoIntegrationFixture.h"

#include "devices/spectrometer/SpectrometerManager.h"

#include <QCoreApplication>

#include <cmath>

TEST_F(AutoIntegrationTest, FindsTheTimeOfTheTargetAndHandsItToTheDevicePanel)
{
    const QString key = open(0, 2000.0);
    // Another entry is made current and the record cleared, because the box signals only a change
    // of text: with the device already selected, the "select" event expected below would not
    // appear.
    gui.combo.addItem("other");
    gui.combo.setCurrentText("other");
    gui.events.clear();
    makeThread();
    runToEnd();

    // 1000 + 2000 counts/ms · t = 30000 at t = 14.5 ms.
    ASSERT_EQ(gui.times.size(), 1);
    const double found = double(gui.times[0]);
    // The search may stop close to the target; the allowed distance is a sixteenth of the time
    // found plus 1 µs, about 907 µs at 14500.
    EXPECT_LE(std::fabs(found - 14500.0), found / 16.0 + 1.0) << found;
    // The order matters: setIntegrationTimeUs carries no device key, so the device has to be
    // selected before its time is set.
    EXPECT_EQ(gui.events, (QStringList { "select " + key, QString("time %1").arg(gui.times[0]) }));
    EXPECT_EQ(gui.tips, QStringList { "光谱仪" + key + "积分时间调整完成。" });
    EXPECT_EQ(gui.tipMs, QVector<int> { 1500 });
    // The search runs in its own thread, but the host works on widgets, so its calls must arrive
    // in the GUI thread.
    for (QThread *t : gui.callThreads)
        EXPECT_EQ(t, QCoreApplication::instance()->thread());
    // Every trial was shown, the first at 1.5 times the stored 50000 µs, the last at the time handed over.
    ASSERT_FALSE(trialTimes.isEmpty());
    EXPECT_EQ(trialTimes.front(), 75000u);
    EXPECT_EQ(quint64(trialTimes.back()), gui.times[0]);
    for (const auto &sizes : trialSizes)
        EXPECT_EQ(sizes, qMakePair(64, 64));
    EXPECT_EQ(sdk->deviceIntegrationTime(0), gui.times[0]);
    EXPECT_FALSE(thread->stopRequested.load());
}

TEST_F(AutoIntegrationTest, SearchesDeviceAfterDeviceAndReportsAFlatOneAsFailed)
{
    // With 0 counts per ms the device gets no peak and stays at its dark level of 1000 however
    // long the exposure, so the target cannot be reached.
    const QString flat = open(0, 0.0);
    const QString peak = open(1, 4000.0);
    makeThread();
    runToEnd();

    EXPECT_EQ(gui.tips, (QStringList { "光谱仪" + flat + "自动调整积分时间失败!", "光谱仪" + peak + "积分时间调整完成。" }));
    // The flat device got no time; the other one did, near (30000 - 1000) / 4 µs·1000.
    ASSERT_EQ(gui.times.size(), 1);
    EXPECT_LE(std::fabs(double(gui.times[0]) - 7250.0), gui.times[0] / 16.0 + 1.0);
    EXPECT_EQ(gui.combo.currentText(), peak);
    // The flat device's trials went up to the limit before the other device's began.
    const int firstOfPeak = trialKeys.indexOf(peak);
    // Must be above 0, since the entry before it is read next.
    ASSERT_GT(firstOfPeak, 0);
    EXPECT_GE(int(trialTimes[firstOfPeak - 1]), 5000000);
    // The flat device's last trial comes directly before the other's first, so the two searches do
    // not interleave.
    EXPECT_EQ(trialKeys.lastIndexOf(flat), firstOfPeak - 1);
}

TEST_F(AutoIntegrationTest, AHardSegmentingDeviceSearchesUnsplitAndGetsItsModeBack)
{
    const QString key = open(0, 2000.0);
    ASSERT_EQ(manager->setHardSegmentalCapable(key, true), 0);
    ASSERT_EQ(manager->setLongIntegration(key, SegmentalHard, 4000), 0);
    makeThread();
    // Filled from the search's thread and read only after runToEnd has seen that thread finish, so
    // it needs no lock.
    QVector<int> modesDuringSearch;
    // The direct connection runs the lambda inside the emitting thread, while the trial is under
    // way. A queued one would run later in the test's thread and could read the mode after it was
    // restored.
    QObject::connect(
        thread.get(), &AutoIntegrationThread::spectrmData, thread.get(),
        [this, key, &modesDuringSearch](QString, uint, QVector<double>, QVector<double>) {
            int16_t mode = -1;
            int slice = -1;
            manager->getLongIntegration(key, &mode, &slice);
            // Mode and slice are packed into one number; the slice of 4000 stays below 100000, so
            // the two cannot mix.
            modesDuringSearch << mode * 100000 + slice;
        },
        Qt::DirectConnection);
    runToEnd();

    ASSERT_FALSE(modesDuringSearch.isEmpty());
    // Only the mode is switched off for the search; the slice length stays at 4000 throughout.
    for (int m : modesDuringSearch)
        EXPECT_EQ(m, SegmentalDisabled * 100000 + 4000);
    int16_t mode = -1;
    int slice = -1;
    manager->getLongIntegration(key, &mode, &slice);
    EXPECT_EQ(mode, SegmentalHard);
    EXPECT_EQ(slice, 4000);
    EXPECT_EQ(gui.times.size(), 1);
}

TEST_F(AutoIntegrationTest, AStopEndsTheRunSilentlySkipsTheOtherDevicesAndRestoresTheMode)
{
    const QString first = open(0, 2000.0);
    open(1, 2000.0);
    ASSERT_EQ(manager->setHardSegmentalCapable(first, true), 0);
    ASSERT_EQ(manager->setLongIntegration(first, SegmentalHard, 3000), 0);
    makeThread();
    AutoIntegrationThread *t = thread.get();
    // The stop is set directly within the first trial's signal, before the search can go on.
    // Through the queue it could come several trials late, and the single key expected below would
    // not be certain.
    QObject::connect(
        t, &AutoIntegrationThread::spectrmData, t,
        [t](QString, uint, QVector<double>, QVector<double>) { t->stopRequested.store(true); },
        Qt::DirectConnection);
    runToEnd();

    EXPECT_EQ(trialKeys, QStringList { first });
    EXPECT_TRUE(gui.times.isEmpty());
    EXPECT_TRUE(gui.tips.isEmpty());
    // The run clears the flag when it ends, so an old stop does not carry over.
    EXPECT_FALSE(thread->stopRequested.load());
    int16_t mode = -1;
    int slice = -1;
    manager->getLongIntegration(first, &mode, &slice);
    EXPECT_EQ(mode, SegmentalHard);
    // A stopped run has to restore the mode and slice just as a completed one does.
    EXPECT_EQ(slice, 3000);
}

TEST_F(AutoIntegrationTest, ADeviceNotMarkedHardSegmentingKeepsItsSettingsUntouched)
{
    const QString key = open(0, 2000.0);
    // A soft segmenting mode on a device not marked hard capable, which the search must leave as
    // it is.
    ASSERT_EQ(manager->setLongIntegration(key, SegmentalSoft, 100000), 0);
    makeThread();
    QVector<int> modes;
    QObject::connect(
        thread.get(), &AutoIntegrationThread::spectrmData, thread.get(),
        [this, key, &modes](QString, uint, QVector<double>, QVector<double>) {
            int16_t mode = -1;
            manager->getLongIntegration(key, &mode, nullptr);
            modes << mode;
        },
        Qt::DirectConnection);
    runToEnd();
    ASSERT_FALSE(modes.isEmpty());
    for (int m : modes)
        EXPECT_EQ(m, SegmentalSoft);
    // Neither the soft setting made above nor the search itself reaches this SDK call.
    EXPECT_EQ(sdk->callCount("setLongIntegralInfo"), 0);
}

TEST_F(AutoIntegrationTest, NoDeviceEndsAtOnce)
{
    makeThread();
    // The thread must still start and signal its end, or the wait in runToEnd would fail.
    runToEnd();
    EXPECT_TRUE(trialKeys.isEmpty());
    EXPECT_TRUE(gui.tips.isEmpty());
    EXPECT_TRUE(gui.times.isEmpty());
}
