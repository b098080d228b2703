#pragma once

#include <QVector>
#include <QtGlobal>

class CollectThread;

// What the device panel and the window set on the acquisition thread the session drives, as the
// thread reads it at its next frame: averaging, frame pacing, intensity correction, the laser,
// shutter and trigger, the devices opened together and the automatic integration ceiling. Every
// call goes nowhere without a thread.
class AcquisitionThreadSettings
{
public:
    // thread: the acquisition thread the session drives, as it stands at each call.
    explicit AcquisitionThreadSettings(CollectThread *const &thread) : thread(thread) {}
    AcquisitionThreadSettings(const AcquisitionThreadSettings &) = delete;
    AcquisitionThreadSettings &operator=(const AcquisitionThreadSettings &) = delete;

    // The averaging of the thread's reads: in the program, on the device, and the boxcar width.
    void setSoftAverage(int count);
    void setHardAverage(int count);
    void setBoxcar(int width);
    void setAveraging(int softCount, int hardCount, int boxcarWidth);
    // The pause between continuous frames.
    void setFrameInterval(unsigned ms);
    // Every frame carries the device's frame numbers.
    void setAppendsFrameNumbers(bool on);
    // Only every nth frame is shown (0: every frame).
    void setDisplayEveryNFrames(quint16 n);
    // The intensity correction rows the thread applies to every frame, and whether it applies
    // them; the rows alone.
    void setLinearityCorrection(const QVector<QVector<double>> &rows, bool on);
    void setLinearityCoefficients(const QVector<QVector<double>> &rows);
    // The laser as the thread switches it during an acquisition.
    void setLaserPower(int level);
    void setLaserWavelength(double nm);
    // The shutter's interface (a shutter code).
    void setShutterInterface(int interface);
    // The trigger mode, its delays and the detector's delay.
    void setTriggerMode(int mode);
    void setTriggerDelay(int delay, int hold, int flashes);
    void setCcdDelay(int delay);
    // The number of spectrometers opened together, and of the spectra spliced in a multi-spectrum
    // acquisition (0: none).
    void setDeviceCount(int count);
    void setMultiSpectrumCount(int count);
    // The automatic ceiling of the integration time toward a target count.
    void setAutoIntegration(bool on, unsigned target);

private:
    CollectThread *const &thread;
};
