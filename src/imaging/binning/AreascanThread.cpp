/*
 * Drives one area readout in run(), off the caller's thread, with results leaving through the
 * frame and CollectError signals. requestAreaMode() brackets the work: its answer decides whether
 * settings and columns follow, and a second call ends the mode. A column that fails stops the
 * loop, but the columns already emitted stand.
 */
#include "imaging/binning/AreascanThread.h"

#include "app/FixedWaits.h"
#include "devices/spectrometer/SpectrometerManager.h"

#include <QCoreApplication>

namespace {
constexpr uint8_t kRequestEndpoint = 0x01;
constexpr uint8_t kAnswerEndpoint = 0x81;
constexpr uint32_t kAnswerTimeoutMs = 500;
}

AreascanThread::AreascanThread(SpectrometerManager &devices, const QString &deviceKey, int32_t integrationTimeUs, int averageCount,
                               int boxcarWidth, QObject *parent)
    : QThread(parent),
      devices(devices),
      deviceKey(deviceKey),
      integrationTimeUs(integrationTimeUs),
      averageCount(averageCount),
      boxcarWidth(boxcarWidth)
{
}

uint8_t AreascanThread::requestAreaMode(bool on)
{
    const uint8_t request[4] = { 0x6C, 0x00, 0x0C, uint8_t(on ? 0x01 : 0x00) };
    devices.writeRawData(deviceKey, kRequestEndpoint, request, sizeof request);
    uint8_t answer = 0;
    // A timeout or failed read counts as 0, so run() takes silence as a refusal.
    if (devices.readRawData(deviceKey, kAnswerEndpoint, &answer, 1, kAnswerTimeoutMs) < 1)
        answer = 0;
    return answer;
}

void AreascanThread::run()
{
    if (requestAreaMode(true) != 1) {
        emit CollectError(QCoreApplication::translate("AreascanThread", "当前光谱仪不支持面阵读取"));
        return;
    }
    devices.setIntegrationTime(deviceKey, uint32_t(integrationTimeUs));
    msleep(FixedWaits::pace(20));
    devices.setAverage(deviceKey, averageCount);
    msleep(FixedWaits::pace(20));
    devices.setBoxcar(deviceKey, boxcarWidth);
    msleep(FixedWaits::pace(20));

    const int n = devices.getFormattedSpectrumLength(deviceKey);
    QVector<double> wavelengths;
    devices.getWavelengths(deviceKey, wavelengths);
    for (int c = 1; c <= 64; ++c) {
        // With no usable length the buffer stays empty and count becomes -1, so the device is not
        // asked for a column.
        QVector<double> intensities(n > 0 ? n : 0);
        const int count = n > 0 ? devices.getColumnSpectrum(deviceKey, c, intensities.data(), n) : -1;
        // A partly filled column counts as a failure and is not emitted.
        if (n <= 0 || count != n) {
            emit CollectError(QCoreApplication::translate("AreascanThread", "数据传输出错"));
            break;
        }
        // Column numbers start at 1, and the wavelengths read once before the loop go with each
        // frame.
        emit frame(uint(c), wavelengths, intensities);
        msleep(FixedWaits::pace(200));
    }
    requestAreaMode(false);
}
