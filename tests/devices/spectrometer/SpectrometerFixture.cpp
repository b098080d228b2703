#include "SpectrometerFixture.h"

#include "FixedWaits.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QFile>
#include <QThread>
#include <QtGlobal>

namespace {
std::mutex logMutex;
QStringList capturedLines;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        std::lock_guard<std::mutex> guard(logMutex);
        capturedLines << text;
    }
    Q_UNUSED(type);
    Q_UNUSED(context);
}
} // namespace

void SpectrometerFixture::SetUp()
{
    FixedWaits::setScale(0.01);
    sdk = ZelSDKWrapper::getInstance();
    sdk->resetSimulation();
    SpectrometerManager::resetInstance();
    manager = SpectrometerManager::getInstance();
    clearLog();
    previousHandler = qInstallMessageHandler(captureMessage);
    // The read path's per-frame notes are off unless asked for; the tests read them.
    QLoggingCategory::setFilterRules(QStringLiteral("tarvex.spectrometer.read.debug=true"));
}

void SpectrometerFixture::TearDown()
{
    // Device folders outlive the test; the next test starts without a matrix.
    for (const QString &key : manager->getDeviceKeys())
        QFile::remove(deviceDir(key) + "/sl_map.csv");
    SpectrometerManager::resetInstance();
    sdk->resetSimulation();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previousHandler);
    FixedWaits::setScale(1.0);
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

QString SpectrometerFixture::openUsb(int index, const ZelSimDeviceScript &s)
{
    sdk->attachUsbDevice(index, s);
    QStringList keys;
    EXPECT_EQ(manager->openSpectrometer(index, keys), 0);
    return keys.value(0);
}

QStringList SpectrometerFixture::logLines() const
{
    std::lock_guard<std::mutex> guard(logMutex);
    return capturedLines;
}

bool SpectrometerFixture::logContains(const QString &text) const
{
    for (const QString &line : logLines())
        if (line.contains(text))
            return true;
    return false;
}

void SpectrometerFixture::clearLog()
{
    std::lock_guard<std::mutex> guard(logMutex);
    capturedLines.clear();
}

bool SpectrometerFixture::readCorrectionData()
{
    manager->startCorrectionCoefReader();
    QElapsedTimer bound;
    bound.start();
    while (!manager->isCoefficientsReady() && bound.elapsed() < 20000)
        QThread::msleep(1);
    return manager->isCoefficientsReady();
}

QString SpectrometerFixture::deviceDir(const QString &key)
{
    return ConfigManager::getInstance()->getDeviceDir(key);
}
