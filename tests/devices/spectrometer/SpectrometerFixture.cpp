#include "SpectrometerFixture.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

void SpectrometerFixture::TearDown()
{
    // Device folders outlive the test; the next test starts without a matrix.
    for (const QString &key : manager->getDeviceKeys())
        QFile::remove(deviceDir(key) + "/sl_map.csv");
    SimulatedSdkFixture::TearDown();
}

ZelSimDeviceScript SpectrometerFixture::script(const QByteArray &model, const QByteArray &serial, int pixels)
{
    ZelSimDeviceScript s;
    s.channels = { { model, serial } };
    s.pixelCount = pixels;
    s.darkSlope = 0.0;
    for (int i = 0; i < pixels; ++i)
        s.darkLevels << 1000.0 + i;  // not flat, so no frame is taken for a failed read
    return s;
}

bool SpectrometerFixture::readCorrectionData()
{
    manager->startCorrectionCoefReader();
    // The reader hands over on its own thread; nothing here needs the events of this one.
    QDeadlineTimer ceiling(TestSupport::waitCeilingMs);
    while (!manager->isCoefficientsReady() && !ceiling.hasExpired())
        QThread::msleep(1);
    return manager->isCoefficientsReady();
}

QString SpectrometerFixture::deviceDir(const QString &key)
{
    return ConfigManager::getInstance()->getDeviceDir(key);
}
