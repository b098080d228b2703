// How the thread reads the axis and one spectrum of each source.
#include "AcquisitionFixture.h"
#include "CollectThreadProbe.h"

#include "devices/spectrometer/SimulatedSpectrometer.h"

#include <QSignalSpy>

class ReadPathTest : public AcquisitionFixture
{
protected:
    // Prepares a thread whose read methods the tests call directly, without running a task. The
    // device count is 1 even for an unknown key or a source that is not the SDK, so a
    // missing-device report comes from the read itself and not from an empty device list.
    std::unique_ptr<RecordingCollectThread> threadOn(const QString &key, int kind = CollectThread::SourceSdk)
    {
        auto thread = makeThread();
        thread->setDeviceKey(key);
        CollectThreadProbe::sourceKind(*thread).store(kind);
        CollectThreadProbe::deviceCount(*thread).store(1);
        return thread;
    }
};

TEST_F(ReadPathTest, AnSdkDeviceGivesItsAxisAndAFrameWithItsReadTime)
{
    ZelSimDeviceScript s = script("SIM2048", "SIB~USB0001", 400.0, 16);
    s.readLatencyFactor = 1.0;  // a read lasts as long as the integration
    const QString key = openUsb(0, s);
    // The time is in microseconds: 20000 is the 20 ms that the read must last at least, given the
    // latency factor of 1.
    manager->setIntegrationTime(key, 20000);
    auto thread = threadOn(key);
    QSignalSpy missing(thread.get(), &CollectThread::spectrometerNoFound);

    const QVector<double> axis = thread->readWavelengths();
    ASSERT_EQ(axis.size(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(axis[i], 400.0 + 0.5 * i);

    const QVector<double> frame = thread->readSpectrum();
    ASSERT_EQ(frame.size(), 16);
    EXPECT_GE(CollectThreadProbe::lastReadTimeMs(*thread).load(), 20.0) << "the read took at least the 20 ms integration";
    EXPECT_EQ(missing.size(), 0);
    EXPECT_EQ(CollectThreadProbe::frameNumbers(*thread)[0].load(), 0) << "the device appends no frame numbers";
}

TEST_F(ReadPathTest, AFailedSdkReadReportsTheMissingDeviceAndKeepsTheLastReadTime)
{
    const QString key = openUsb(0, script("SIM2048", "SIB~USB0001"));
    auto thread = threadOn(key);
    QSignalSpy missing(thread.get(), &CollectThread::spectrometerNoFound);
    // A good read comes first, so that there is a read time for the failures below to leave
    // untouched.
    ASSERT_FALSE(thread->readSpectrum().isEmpty());
    const double last = CollectThreadProbe::lastReadTimeMs(*thread).load();

    // Makes exactly the next read return nothing; the device itself stays open.
    sdk->queueZeroReads(0, 1);
    EXPECT_TRUE(thread->readSpectrum().isEmpty());
    EXPECT_EQ(missing.size(), 1);
    EXPECT_EQ(CollectThreadProbe::lastReadTimeMs(*thread).load(), last);

    thread->setDeviceKey("NOPE-1");
    EXPECT_TRUE(thread->readSpectrum().isEmpty());
    EXPECT_TRUE(thread->readWavelengths().isEmpty());
    // One report from the failed read, then one each from readSpectrum() and readWavelengths()
    // with the unknown key.
    EXPECT_EQ(missing.size(), 3);
    EXPECT_EQ(CollectThreadProbe::lastReadTimeMs(*thread).load(), last);
}

TEST_F(ReadPathTest, FrameNumbersOfADeviceThatAppendsThemFollowEachRead)
{
    ZelSimDeviceScript s = script("SIM2048", "SIB~USB0001");
    s.frameNumberStatus = 1;
    const QString key = openUsb(0, s);
    auto thread = threadOn(key);
    // The script makes the device append the numbers, and this flag makes the thread take them up.
    // The test sets both.
    CollectThreadProbe::appendsFrameNumbers(*thread).store(true);
    ASSERT_FALSE(thread->readSpectrum().isEmpty());
    const int first = CollectThreadProbe::frameNumbers(*thread)[0].load();
    // Each read yields two consecutive numbers, so a first value of n means n + 1 in the second
    // slot.
    EXPECT_EQ(CollectThreadProbe::frameNumbers(*thread)[1].load(), first + 1);
    ASSERT_FALSE(thread->readSpectrum().isEmpty());
    const int second = CollectThreadProbe::frameNumbers(*thread)[0].load();
    EXPECT_GT(second, first);
    EXPECT_EQ(CollectThreadProbe::frameNumbers(*thread)[1].load(), second + 1);
    // The manager's record for the device follows the latest read as well, holding the first of
    // its two numbers.
    EXPECT_EQ(SpectrometerManager::getInstance()->getDeviceInfo(key).frameNumberA, second);
}

TEST_F(ReadPathTest, TheFullScaleCountFollowsTheDataFormat)
{
    ZelSimDeviceScript wide = script("SIM2048", "SIB~USB0001");
    wide.dataType = 1;
    const QString wideKey = openUsb(0, wide);
    const QString plainKey = openUsb(1, script("SIM2048", "SIB~USB0002"));
    // Data type 1 gives 262144, which is 2 to the power 18, and the plain device 65536, 2 to the
    // power 16. An unknown key falls back to the lower figure instead of failing.
    const struct { QString key; uint32_t expected; } cases[] = {
        { wideKey, 262144u }, { plainKey, 65536u }, { QString("NOPE-1"), 65536u } };
    for (const auto &c : cases)
        EXPECT_EQ(threadOn(c.key)->getFullScaleCount(), c.expected) << c.key.toStdString();
}

TEST_F(ReadPathTest, AClosedSerialSpectrometerCountsAsMissing)
{
    auto thread = threadOn(QString(), CollectThread::SourceSerial);
    QSignalSpy missing(thread.get(), &CollectThread::spectrometerNoFound);
    EXPECT_TRUE(thread->readWavelengths().isEmpty());
    EXPECT_TRUE(thread->readSpectrum().isEmpty());
    // Axis and spectrum each report the missing device, and the read time keeps its initial 0
    // because no read succeeded.
    EXPECT_EQ(missing.size(), 2);
    EXPECT_EQ(CollectThreadProbe::lastReadTimeMs(*thread).load(), 0.0);
}

TEST_F(ReadPathTest, TheSimulatedSpectrometerIsReadDirectly)
{
    SimulatedSpectrometer::getInstance()->setIntegrationTime(1000);
    auto thread = threadOn(QString(), CollectThread::SourceSimulated);
    QSignalSpy missing(thread.get(), &CollectThread::spectrometerNoFound);
    const QVector<double> axis = thread->readWavelengths();
    // 550 points from 350 to 899 match a step of 1, both ends included.
    ASSERT_EQ(axis.size(), 550);
    EXPECT_EQ(axis.first(), 350.0);
    EXPECT_EQ(axis.last(), 899.0);
    EXPECT_EQ(thread->readSpectrum().size(), 550);
    EXPECT_GT(CollectThreadProbe::lastReadTimeMs(*thread).load(), 0.0);
    EXPECT_EQ(missing.size(), 0);
}

TEST_F(ReadPathTest, AnUnknownSourceKindReadsNothingSilently)
{
    // No source has kind 9. Both reads return empty without a signal, unlike the closed serial
    // device, which reports each attempt.
    auto thread = threadOn(QString(), 9);
    QSignalSpy missing(thread.get(), &CollectThread::spectrometerNoFound);
    EXPECT_TRUE(thread->readWavelengths().isEmpty());
    EXPECT_TRUE(thread->readSpectrum().isEmpty());
    EXPECT_EQ(missing.size(), 0);
}

using JointControlTest = AcquisitionFixture;

TEST_F(JointControlTest, PinChangesUpdateTheirRequestOrAddOneSwitchedOn)
{
    CollectThread thread(&host, CollectThread::LaserDrivers());
    // A request is identified by device key, pin type and channel together. Switching off a pin
    // that has no request leaves the list empty.
    thread.onJointCtrlChanged("K-1", PinControl::GPIO, 2, false, 0.0f);
    EXPECT_TRUE(thread.getJointControlRequests().isEmpty()) << "a pin switched off is not added";
    thread.onJointCtrlChanged("K-1", PinControl::GPIO, 2, true, 0.0f);
    thread.onJointCtrlChanged("K-1", PinControl::DAC, 2, true, 1.5f);
    thread.onJointCtrlChanged("K-2", PinControl::GPIO, 2, true, 0.0f);
    // Matches the second request, so its state and value change in place: the list stays at three,
    // in the order of adding. Channel 2 is the same throughout, so only key and type tell the
    // requests apart.
    thread.onJointCtrlChanged("K-1", PinControl::DAC, 2, false, 2.5f);
    const QVector<JointControlRequest> requests = thread.getJointControlRequests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].deviceKey, "K-1");
    EXPECT_EQ(requests[0].type, PinControl::GPIO);
    EXPECT_TRUE(requests[0].on);
    EXPECT_EQ(requests[1].type, PinControl::DAC);
    EXPECT_FALSE(requests[1].on) << "switched off, kept";
    EXPECT_EQ(requests[1].value, 2.5f);
    EXPECT_EQ(requests[2].deviceKey, "K-2");

    // A default-constructed request must have defined values in all its fields, not whatever was
    // in memory.
    const JointControlRequest blank;
    EXPECT_TRUE(blank.deviceKey.isEmpty());
    EXPECT_EQ(int(blank.type), 0);
    EXPECT_EQ(blank.channel, 0);
    EXPECT_FALSE(blank.on);
    EXPECT_EQ(blank.value, 0.0f);
}

TEST_F(JointControlTest, PinChangesArriveQueuedFromAnotherThread)
{
    CollectThread thread(&host, CollectThread::LaserDrivers());
    // A queued call by name, as a signal of the pin-control panel in another thread would make.
    ASSERT_TRUE(QMetaObject::invokeMethod(&thread, "onJointCtrlChanged", Qt::QueuedConnection,
                                          Q_ARG(QString, "K-9"), Q_ARG(PinControl::EIOType, PinControl::DAC),
                                          Q_ARG(uchar, 3), Q_ARG(bool, true), Q_ARG(float, 0.75f)));
    // The thread object belongs to the test's thread, where it was created, so the queued call
    // runs only when events are processed here.
    QCoreApplication::processEvents();
    const auto requests = thread.getJointControlRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].channel, 3);
    EXPECT_EQ(requests[0].value, 0.75f);
}
