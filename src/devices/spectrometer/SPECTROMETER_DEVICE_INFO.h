#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

// How a spectrometer channel is reached.
enum SpectrometerKind : int32_t {
    SpectrometerKindNone = 0,     // record not set
    SpectrometerKindUsb = 1,
    SpectrometerKindNetwork = 2,  // TCP/IPv4
};

// Segmental (long) integration: the device splits one integration into slices
// itself (hard) or integrates one slice per frame that the software sums (soft).
enum SegmentalMode : int16_t {
    SegmentalNeverSet = -1,
    SegmentalDisabled = 0,
    SegmentalHard = 1,
    SegmentalSoft = 2,
};

// The record of one opened spectrometer channel; a default record stands for
// an unknown key.
struct SPECTROMETER_DEVICE_INFO
{
    uint8_t isOpen = 0;
    QString model;
    QString serialNumber;          // the SDK serial text after its first "~"
    QString sensorName;
    int32_t deviceIndex = -1;      // SDK device index
    int32_t channel = -1;
    int32_t kind = SpectrometerKindNone;
    uint32_t integrationTimeUs = 1;
    int32_t sliceTimeUs = 1;
    int16_t segmentalMode = SegmentalNeverSet;
    int16_t hardSegmentalCapable = -1;
    uint8_t autoBasingStatus = 255;  // 255: never set
    int32_t hardAverage = -1;
    int32_t softAverage = 1;
    int32_t boxcarWidth = -1;
    int32_t pixelCount = -1;       // -1: not read yet
    uint8_t terminateRequested = 0;
    uint8_t floatFormat = 0;
    uint8_t wideRange = 0;
    uint8_t nonlinearEnabled = 0;
    int32_t minIntegrationTimeUs = 0;  // 0: not read yet
    uint8_t hasFrameNumbers = 0;
    uint16_t frameNumberA = 0;
    uint16_t frameNumberB = 0;
    uint8_t ledState = 0;
    uint16_t ledBrightness = 0;
    float laserWavelengthNm = 0.0f;  // 0: not read yet
    QVector<double> wavelengths;
};
