#pragma once

#include "platform/zelsdk/ZelSDKWrapper.h"
#include "platform/zelsdk/ZelSimDeviceScript.h"
#include "platform/zelsdk/ZelSimFirmwareReceiver.h"
#include "platform/zelsdk/ZelSimSettings.h"

#include <QHash>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <vector>

// The running state of one simulated spectrometer: its script, whether it is
// open, the selected channel, the integration time, frame numbers and the
// queues of scripted frames. Not locked itself: the SDK object serialises access.
class ZelSimDevice
{
public:
    explicit ZelSimDevice(const ZelSimDeviceScript &script);

    const ZelSimDeviceScript &script() const { return config; }
    ZelSimDeviceScript &script() { return config; }

    bool open = false;
    int channel = 0;
    uint32_t integrationUs = 100000;
    uint32_t frameNumber = 0;
    // Raised by every cancellation; a read integrating when it rises ends without a frame.
    quint64 cancels = 0;
    // Triggers that arrived and were not yet taken by a read (a device that waits for them).
    int triggersWaiting = 0;
    QHash<QString, QVariant> values;  // settings remembered by set/get pairs
    ZelSimSettings settings;          // the device settings, per channel
    // The firmware receiver on the raw endpoints; none unless a test switched it on.
    std::unique_ptr<ZelSimFirmwareReceiver> firmware;

    // Fills up to n values of the next frame; answers the count (0 for a scripted
    // empty read, whose error code goes to *err). A frame is the mean of as many exposures as
    // the channel's "Average" says, each clipped to the range before they are averaged, so the
    // noise falls as 1/sqrt(n); scripted frames are handed over as they were queued.
    int readFrame(double *out, int n, int *err);
    // The exposures averaged into one frame: the channel's "Average", at least 1.
    int averageCount() const;
    // How long one frame takes: the read latency of each averaged exposure.
    int64_t frameTimeUs() const;
    // Whether the device's laser is switched on; its Raman scene shows only then.
    bool laserOn() const;
    // The flash lamp fires: the device is in a triggered mode.
    bool flashing() const;
    // A read must wait for a trigger: the device waits for triggers and is in a triggered mode.
    bool waitsForTrigger() const;
    // A device keeps its wavelength polynomial c0 .. c3 in memory slots 1 to 4 and reads them
    // when it is opened: when all four hold numbers they become the polynomial.
    void adoptStoredWavelengthPolynomial();
    // The wavelength of pixel i from the polynomial.
    double wavelength(int pixel) const;
    // Fills up to n wavelengths (flat when one was queued); answers the count.
    int readWavelengths(double *out, int n);
    // Sleep the read latency of one frame, in microseconds.
    int64_t readLatencyUs() const;

    // ---- high-speed measurement --------------------------------------------------------
    // While it runs, the device makes one frame per integration time; a fetch hands over the
    // frames made since the previous one (at most MaxBlockFrames), or the next scripted size.
    static constexpr int MaxBlockFrames = 4096;
    bool highSpeedRunning = false;
    int64_t highSpeedStartNs = 0;
    int64_t highSpeedMarkNs = 0; // frames before this instant have been handed over
    std::deque<int> scriptedBlockSizes;
    // The last block; its frames and spectra belong to the device until the next fetch.
    std::vector<zelsdk::tag_HIGH_SPEED_FRAME> blockFrames;
    std::vector<std::vector<double>> blockSpectra;
    void startHighSpeed(int64_t nowNs);
    // Makes the block of a fetch at nowNs; at least `minimum` frames.
    void makeHighSpeedBlock(int64_t nowNs, int minimum);

    // Scripted, flat and empty reads come in the order they were queued.
    void queueFlat(int count, double level);
    void queueZero(int count, int code);
    void queueFrames(const QVector<QVector<double>> &frames);
    void queueFlatWavelengths(int count);

private:
    double darkAt(int i, double tMs) const;
    // The next frame as the mean of `averages` exposures.
    int makeFrame(double *out, int n, int *err, int averages);
    // One pixel's reading: level plus the noise, clipped to 0 .. ceiling, averaged over n exposures.
    double averagedReading(double level, double ceiling, int averages);

    ZelSimDeviceScript config;
    std::mt19937 rng;
    std::normal_distribution<double> noise { 0.0, 1.0 };
    std::deque<QVector<double>> scriptedFrames;
    int zeroReads = 0;
    int zeroReadCode = 0;
    int flatWavelengths = 0;
};
