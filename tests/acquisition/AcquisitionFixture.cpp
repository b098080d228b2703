#include "AcquisitionFixture.h"

#include "DirectLinkAddress.h"
#include "FixedWaits.h"
#include "TestSupport.h"

#include <mutex>

namespace {
std::mutex logMutex;
QStringList capturedLines;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    std::lock_guard<std::mutex> guard(logMutex);
    capturedLines << text;
}
} // namespace

void AcquisitionFixture::SetUp()
{
    const QString root = TestSupport::makeTempDir("acquisition");
    qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", QByteArray());
    ConfigManager::resetInstance();
    config = ConfigManager::getInstance();
    FixedWaits::setScale(0.1);
    sdk = ZelSDKWrapper::getInstance();
    sdk->resetSimulation();
    SpectrometerManager::resetInstance();
    manager = SpectrometerManager::getInstance();
    // No card of this machine takes part unless a test lists one.
    DirectLinkAddress::setInterfaceLister([] { return QList<DirectLinkAddress::LocalInterface>(); });
    DirectLinkAddress::reset();
    clearLog();
    previousHandler = qInstallMessageHandler(captureMessage);
}

void AcquisitionFixture::TearDown()
{
    qInstallMessageHandler(previousHandler);
    SpectrometerManager::resetInstance();
    sdk->resetSimulation();
    DirectLinkAddress::setInterfaceLister(nullptr);
    DirectLinkAddress::reset();
    FixedWaits::setScale(1.0);
    ConfigManager::resetInstance();
}

CollectThread::LaserDrivers AcquisitionFixture::fakeDrivers()
{
    CollectThread::LaserDrivers drivers;
    drivers.usbLaser = &usbLaser;
    drivers.laserSerialPort = &laserPort;
    drivers.serialLaser = &serialLaser;
    return drivers;
}

std::unique_ptr<RecordingCollectThread> AcquisitionFixture::makeThread(bool blockContinuous)
{
    return std::make_unique<RecordingCollectThread>(&host, fakeDrivers(), &procedures, blockContinuous);
}

ZelSimDeviceScript AcquisitionFixture::script(const QByteArray &model, const QByteArray &serial, double firstNm,
                                              int pixels)
{
    ZelSimDeviceScript s;
    s.channels = { { model, serial } };
    s.pixelCount = pixels;
    s.wavelengthPolynomial = { firstNm, 0.5 };
    s.darkLevel = 1000.0;
    s.darkSlope = 0.0;
    return s;
}

QString AcquisitionFixture::openUsb(int index, const ZelSimDeviceScript &s)
{
    sdk->attachUsbDevice(index, s);
    QStringList keys;
    EXPECT_EQ(manager->openSpectrometer(index, keys), 0);
    return keys.value(0);
}

QStringList AcquisitionFixture::logLines() const
{
    std::lock_guard<std::mutex> guard(logMutex);
    return capturedLines;
}

int AcquisitionFixture::logCount(const QString &text) const
{
    int n = 0;
    for (const QString &line : logLines())
        if (line == text)
            ++n;
    return n;
}

void AcquisitionFixture::clearLog()
{
    std::lock_guard<std::mutex> guard(logMutex);
    capturedLines.clear();
}
