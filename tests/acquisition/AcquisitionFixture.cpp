/*
 * Sets up and takes down the surroundings of the acquisition tests and builds their collecting
 * threads and device scripts. Teardown runs the simulated SDK's part first and drops the settings
 * last, the reverse of the setup.
 */
#include "AcquisitionFixture.h"

#include "acquisition/DirectLinkAddress.h"

void AcquisitionFixture::SetUp()
{
    // The store first: the manager reads its settings when it is made.
    settings = std::make_unique<SettingsSandbox>("acquisition");
    config = settings->store();
    qputenv("TARVEX_EXTRA_SERIAL_PORTS", QByteArray());
    SimulatedSdkFixture::SetUp();
    // No card of this machine takes part unless a test lists one.
    DirectLinkAddress::setInterfaceLister([] { return QList<DirectLinkAddress::LocalInterface>(); });
    DirectLinkAddress::reset();
}

void AcquisitionFixture::TearDown()
{
    SimulatedSdkFixture::TearDown();
    DirectLinkAddress::setInterfaceLister(nullptr);
    // Resetting after the lister is removed keeps addresses found through a test's list from
    // reaching the next test.
    DirectLinkAddress::reset();
    settings.reset();
}

CollectThread::LaserDrivers AcquisitionFixture::fakeDrivers()
{
    // The drivers are pointers to fixture members, so a thread made with them must not outlive the
    // fixture.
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
    // Pixel i lies at firstNm + 0.5 * i: the defaults of 200 and 16 pixels span 200 to 207.5 nm.
    s.wavelengthPolynomial = { firstNm, 0.5 };
    s.darkLevel = 1000.0;
    s.darkSlope = 0.0;
    return s;
}
