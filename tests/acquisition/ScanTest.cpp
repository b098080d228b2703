// Task 0: what the scan lists and how it leaves the thread and the main window.
#include "AcquisitionFixture.h"
#include "CollectThreadProbe.h"

#include "devices/spectrometer/DataSyncManager.h"
#include "devices/spectrometer/SerialSpectrometer.h"
#include "devices/spectrometer/SpectrometerReturnCodes.h"
#include "SerialDeviceSimulator.h"
#include "TestSupport.h"
#include "platform/serialport/SerialPort.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThread>

#include <cstdint>
#include <limits>
#include <thread>

class ScanTest : public AcquisitionFixture
{
protected:
    // Serial port names offered to the port list; the files need not be ports.
    void offerPorts(const QStringList &names) { qputenv("TARVEX_EXTRA_SERIAL_PORTS", names.join(':').toLocal8Bit()); }
};

TEST_F(ScanTest, OneSpectrometerIsListedByItsKey)
{
    sdk->attachUsbDevice(3, script("SIM2048", "SIB~USB0003"));
    offerPorts({ "/dev/ttyFAKE0" });
    auto thread = makeThread();
    QSignalSpy found(thread.get(), &CollectThread::deviceSpecFound);
    EXPECT_EQ(thread->scanSpectrometers(), 1);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0][0].toStringList(), QStringList { "SIM2048-USB0003" });
    EXPECT_EQ(CollectThreadProbe::deviceCount(*thread).load(), 1);
    EXPECT_EQ(host.devices.load(), 1);
    EXPECT_EQ(CollectThreadProbe::sourceKind(*thread).load(), int(CollectThread::SourceSdk));
}

TEST_F(ScanTest, OneSpectrometerBuildsNoSynchronisedSet)
{
    sdk->attachUsbDevice(0, script("SIM2048", "SIB~USB0001"));
    config->setSplicePoint(1, 500.0);
    auto thread = makeThread();
    thread->scanSpectrometers();
    EXPECT_EQ(manager->getDataSyncManager(), nullptr);
}

TEST_F(ScanTest, TwoSpectrometersAreListedByFirstWavelengthWithSplicePointOne)
{
    // Key order (SIMA before SIMB) is the reverse of wavelength order.
    sdk->attachUsbDevice(0, script("SIMA", "SIB~USB0001", 600.0, 1024));
    sdk->attachUsbDevice(1, script("SIMB", "SIB~USB0002", 300.0, 1024));
    config->setSplicePoint(1, 700.0);
    config->setSplicePoint(2, 900.0);  // a second point is not read for two devices
    auto thread = makeThread();
    QSignalSpy found(thread.get(), &CollectThread::deviceSpecFound);
    EXPECT_EQ(thread->scanSpectrometers(), 2);
    EXPECT_EQ(manager->getDeviceKeys(), (QStringList { "SIMA-USB0001", "SIMB-USB0002" }));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0][0].toStringList(), (QStringList { "SIMB-USB0002", "SIMA-USB0001" }));
    const auto sync = manager->getDataSyncManager();
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->getSplicePoints(), QVector<double> { 700.0 });
    EXPECT_EQ(CollectThreadProbe::deviceCount(*thread).load(), 2);
    EXPECT_EQ(host.devices.load(), 2);

    // Read in step unless each device is to be read by itself. The cycle of
    // the set must complete here however busy the machine, so its margin is a
    // generous ceiling; the cycle ends as soon as both reads are in.
    sync->setCycleMargin(600000);
    thread->setDeviceKey("SIMA-USB0001");
    CollectThreadProbe::syncMode(*thread).store(0);
    QVector<double> combined;
    sync->getWavelengths(combined);
    ASSERT_FALSE(combined.isEmpty());
    EXPECT_EQ(thread->readWavelengths(), combined);
    EXPECT_EQ(thread->readSpectrum().size(), combined.size());
    CollectThreadProbe::syncMode(*thread).store(3);
    const QVector<double> own = thread->readWavelengths();
    ASSERT_EQ(own.size(), 1024);
    EXPECT_EQ(own.first(), 600.0);
    EXPECT_EQ(thread->readSpectrum().size(), 1024);
}

// Without SDK devices the scan asks each free serial line for a serial spectrometer: only a line
// where one answered is offered beside the simulated spectrometer, and a line another instrument
// has on record gets no byte.
TEST_F(ScanTest, WithoutSpectrometersOnlyTheLinesWhereASerialSpectrometerAnsweredAreListed)
{
    SerialDeviceSimulator answering;
    ASSERT_TRUE(answering.start(QJsonObject{{"serial", "K0042"}}));
    // A line with something on it that never answers the identify request.
    SerialDeviceSimulator silent;
    ASSERT_TRUE(silent.start(QJsonObject{{"silent", QJsonArray{"0x1C"}}}));
    // A line that answers with another command byte is no spectrometer either.
    SerialDeviceSimulator foreign;
    ASSERT_TRUE(foreign.start(QJsonObject{{"wrong_command", QJsonArray{"0x1C"}}}));
    // A spectrometer on the line of another instrument: left alone.
    SerialDeviceSimulator supplyLine;
    ASSERT_TRUE(supplyLine.start());
    SerialPort::setConfiguredPortsSource("test supply", [&] { return QStringList{supplyLine.portName()}; });
    offerPorts({"/dev/ttyFAKE0", silent.portName(), foreign.portName(), supplyLine.portName(), answering.portName()});

    auto thread = makeThread();
    QSignalSpy found(thread.get(), &CollectThread::deviceSpecFound);
    EXPECT_EQ(thread->scanSpectrometers(), 2);
    SerialPort::setConfiguredPortsSource("test supply", {});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0][0].toStringList(), (QStringList{"Simulated Spectrometer", answering.portName()}));
    EXPECT_EQ(CollectThreadProbe::deviceCount(*thread).load(), 2);
    EXPECT_EQ(host.devices.load(), 2);
    EXPECT_EQ(CollectThreadProbe::sourceKind(*thread).load(), int(CollectThread::SourceSerial));
    // Each line was asked once, for item 0 of the information; the instrument's line not at all.
    EXPECT_EQ(answering.requests(0x1C), QStringList{"bd1c000100be"});
    EXPECT_EQ(silent.requests(0x1C), QStringList{"bd1c000100be"});
    EXPECT_TRUE(supplyLine.bytesSent().isEmpty()) << supplyLine.bytesSent().toHex(' ').constData();
    // Nothing stored: the line becomes the spectrometer's when the operator opens it.
    EXPECT_EQ(config->getSerialSpectrometerPort(), QString());

    // With no line answering, the simulated spectrometer alone, and it stays the source.
    offerPorts({silent.portName()});
    auto again = makeThread();
    CollectThreadProbe::sourceKind(*again).store(CollectThread::SourceSimulated);
    QSignalSpy foundAgain(again.get(), &CollectThread::deviceSpecFound);
    EXPECT_EQ(again->scanSpectrometers(), 1);
    ASSERT_EQ(foundAgain.size(), 1);
    EXPECT_EQ(foundAgain[0][0].toStringList(), QStringList{"Simulated Spectrometer"});
    EXPECT_EQ(CollectThreadProbe::sourceKind(*again).load(), int(CollectThread::SourceSimulated));
}

TEST_F(ScanTest, WithNothingAttachedOnlyTheSimulatedSpectrometerIsListed)
{
    // Exactly one entry on a machine without serial ports; ports of this
    // machine's own follow it and make the serial spectrometer the source.
    offerPorts({});
    const QStringList own = SerialSpectrometer::listSerialPorts();
    auto thread = makeThread();
    CollectThreadProbe::sourceKind(*thread).store(CollectThread::SourceSimulated);
    QSignalSpy found(thread.get(), &CollectThread::deviceSpecFound);
    EXPECT_EQ(thread->scanSpectrometers(), 1 + own.size());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0][0].toStringList(), QStringList { "Simulated Spectrometer" } + own);
    EXPECT_EQ(CollectThreadProbe::deviceCount(*thread).load(), 1 + own.size());
    EXPECT_EQ(CollectThreadProbe::sourceKind(*thread).load(),
              int(own.isEmpty() ? CollectThread::SourceSimulated : CollectThread::SourceSerial));
}

TEST_F(ScanTest, TheScanTaskClosesEverythingThenListsDevicesAndLasers)
{
    config->setLaser(2);
    laserPort.open = true;
    sdk->attachUsbDevice(0, script("SIM2048", "SIB~USB0001"));
    QStringList keys;
    manager->openSpectrometer(0, keys);
    sdk->clearCallLog();
    auto thread = makeThread();
    QSignalSpy devices(thread.get(), &CollectThread::deviceSpecFound);
    QSignalSpy lasers(thread.get(), &CollectThread::deviceLaserFound);
    thread->setTask(CollectThread::TaskScan);
    thread->start();
    ASSERT_TRUE(thread->wait(30000));
    EXPECT_TRUE(procedures.entries().isEmpty());
    ASSERT_EQ(laserPort.log.calls().value(0), "switchOffAndClose") << "the laser port is closed first";
    QStringList sdkOrder;
    for (const SdkCall &call : sdk->callLog())
        if (call.method == "closeSpectrometer" || call.method == "openSpectrometer")
            sdkOrder << call.method + QString::number(call.index);
    EXPECT_EQ(sdkOrder.value(0), "closeSpectrometer0");
    EXPECT_TRUE(sdkOrder.contains("openSpectrometer0"));
    QCoreApplication::processEvents();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0][0].toStringList(), QStringList { "SIM2048-USB0001" });
    ASSERT_EQ(lasers.size(), 1);
    EXPECT_EQ(lasers[0][0].toStringList(), QStringList { "Serial Laser" });
}

// The scan task takes each spectrometer's settling pause after its stored integration time
// itself, so the window that lists them never waits for it: a spectrometer laser a killed run
// left on is switched off before the first pause, each stored time is sent (one beyond the
// devices' 32-bit field is not, as the panel refuses it), and the list of spectrometers, then
// that of lasers, is told once the pauses are over.
TEST_F(ScanTest, TheScanTaskSwitchesAFoundLaserOffThenSendsTheStoredTimesThenTellsBothLists)
{
    config->setLaser(0);
    sdk->attachUsbDevice(0, script("SIMA", "SIB~USB0001", 600.0, 1024));
    sdk->attachUsbDevice(1, script("SIMB", "SIB~USB0002", 300.0, 1024));
    sdk->presetSetting(0, 0, "LaserSwitch", 1);
    config->setUsIntegration(20000, "SIMA-USB0001");
    config->setUsIntegration(quint64(std::numeric_limits<uint32_t>::max()) + 1, "SIMB-USB0002");
    QStringList pauses;
    QStringList told;
    manager->setPauseFunction([&](int ms) {
        pauses << QString("%1 ms, laser %2, lists told %3").arg(ms).arg(sdk->settingValue(0, 0, "LaserSwitch").toInt()).arg(told.size());
    });
    auto thread = makeThread();
    QObject::connect(thread.get(), &CollectThread::deviceSpecFound, [&](const QStringList &) { told << "spectrometers"; });
    QObject::connect(thread.get(), &CollectThread::deviceLaserFound, [&](const QStringList &) { told << "lasers"; });
    QSignalSpy devices(thread.get(), &CollectThread::deviceSpecFound);
    sdk->clearCallLog();
    thread->setTask(CollectThread::TaskScan);
    thread->start();
    ASSERT_TRUE(thread->wait(30000));
    EXPECT_EQ(pauses, QStringList{"100 ms, laser 0, lists told 0"});
    QStringList sent;
    for (const SdkCall &call : sdk->callLog())
        if (call.method == "setIntegrationTimeMicrosec")
            sent << QString("%1 %2").arg(call.index).arg(call.args);
    EXPECT_EQ(sent, QStringList{"0 us=20000"});
    EXPECT_EQ(told, (QStringList{"spectrometers", "lasers"}));
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0][0].toStringList(), (QStringList{"SIMB-USB0002", "SIMA-USB0001"}));
    // The panel's own send of the same time finds it in force and takes no second pause.
    EXPECT_EQ(manager->setIntegrationTime("SIMA-USB0001", 20000), SpectrometerReturnCodes::Repeat);
    EXPECT_EQ(pauses.size(), 1);
}

// The spectrometer's own laser, left on by a run that was killed, is read by the laser scan,
// switched off and told to the operator once; a scan that finds it off tells nothing.
TEST_F(ScanTest, TheLaserScanSwitchesOffASpectrometerLaserFoundOn)
{
    config->setLaser(0);
    sdk->attachUsbDevice(0, script("SIM2048", "SIB~USB0001"));
    sdk->presetSetting(0, 0, "LaserSwitch", 1);
    auto thread = makeThread();
    ASSERT_EQ(thread->scanSpectrometers(), 1);
    ASSERT_EQ(manager->getLaserState("SIM2048-USB0001"), 1);
    EXPECT_EQ(thread->scanLasers(), 1);
    EXPECT_EQ(sdk->settingValue(0, 0, "LaserSwitch").toInt(), 0);
    const QString tip = QStringLiteral("激光器在启动时处于开启状态，已关闭/8000");
    EXPECT_EQ(host.tips(), QStringList {tip});
    thread->scanLasers();
    EXPECT_EQ(host.tips(), QStringList {tip});
}

// The shutdown's end of scanning: a scan that starts afterwards touches nothing; one held inside
// the SDK's open when the end comes is waited for, and then neither starts the correction reader
// nor lists devices or lasers.
TEST_F(ScanTest, AfterTheEndOfScansNoScanOpensListsOrReads)
{
    sdk->attachUsbDevice(0, script("SIM2048", "SIB~USB0001"));
    {
        auto thread = makeThread();
        QSignalSpy devices(thread.get(), &CollectThread::deviceSpecFound);
        thread->endScans();
        thread->setTask(CollectThread::TaskScan);
        thread->start();
        thread->wait();
        EXPECT_TRUE(sdk->callLog().isEmpty());
        QCoreApplication::processEvents();
        EXPECT_EQ(devices.size(), 0);
    }

    auto thread = makeThread();
    QSignalSpy devices(thread.get(), &CollectThread::deviceSpecFound);
    QSignalSpy lasers(thread.get(), &CollectThread::deviceLaserFound);
    sdk->delayNext(0, "openSpectrometer", -1);
    thread->setTask(CollectThread::TaskScan);
    thread->start();
    ASSERT_TRUE(TestSupport::waitFor([this] { return sdk->delayedCalls(0, "openSpectrometer") == 1; }));
    std::thread opener([this, &thread] {
        while (!thread->scansHaveEnded())
            QThread::yieldCurrentThread();
        sdk->releaseDelayed(0, "openSpectrometer");
    });
    thread->endScans();
    const bool runningAfterTheEnd = thread->isRunning();
    opener.join();
    EXPECT_FALSE(runningAfterTheEnd);
    EXPECT_TRUE(sdk->isDeviceOpen(0)) << "opened by the scan, for the shutdown to close";
    EXPECT_FALSE(manager->isCoefficientsReady());
    QCoreApplication::processEvents();
    EXPECT_EQ(devices.size(), 0);
    EXPECT_EQ(lasers.size(), 0);
}

TEST_F(ScanTest, CloseAllDevicesClosesTheSdkDevicesAndTheSerialSpectrometer)
{
    const QString key = openUsb(0, script("SIM2048", "SIB~USB0001"));
    auto thread = makeThread();
    thread->closeAllDevices();
    EXPECT_FALSE(sdk->isDeviceOpen(0));
    EXPECT_TRUE(manager->getDeviceKeys().isEmpty());
}
