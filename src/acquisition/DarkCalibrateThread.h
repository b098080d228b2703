#pragma once

#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <cstdint>

// The dark-noise sweep of one spectrometer, on its own thread: for each of N
// integration times between the minimum (measured) and the maximum (not
// measured) it averages M raw dark frames, then fits a straight line per pixel
// over the step means and installs the lines as the device's dark model. Every
// value it needs is handed over before it starts; it reads no widget.
class DarkCalibrateThread : public QThread
{
    Q_OBJECT
public:
    enum Outcome {
        NotRun,
        Completed,    // fitted and installed; the results await the file
        Stopped,      // the stop flag ended it before the fit
        ReadFailed,   // a frame could not be read, retries included
        FitNotFinite, // a slope or offset came out not finite: nothing installed
    };

    // Times in milliseconds; frames per step of 0 or less run as 1.
    DarkCalibrateThread(double minimumMs, double maximumMs, int steps, int framesPerStep,
                        QObject *parent = nullptr);
    ~DarkCalibrateThread() override;

    // The device to sweep and the integration time (µs) it is given back at the end.
    void setDevice(const QString &key, uint64_t restoreIntegrationUs);
    void setParameters(int minimumMs, int maximumMs, int steps);
    void stop();

    // Set by the GUI thread, read by the worker before every frame.
    std::atomic<bool> stopFlag { false };

    // How the last run ended; read after finished().
    Outcome outcome() const { return lastOutcome.load(); }

    // The step times t_B = ceil(min + (max - min)·B/N), B = 0 .. N-1, as whole milliseconds.
    static QVector<double> stepTimes(double minimumMs, double maximumMs, int steps);
    // Reads one frame of the device (no soft segmentation) and adds it to sum;
    // a read that does not answer the pixel count is tried again up to three
    // times. False when every try failed (sum unchanged).
    static bool addFrame(const QString &key, QVector<double> &frame, QVector<double> &sum);

    // How often a failed frame read is tried again.
    static constexpr int kReadRetries = 3;

signals:
    void updateprogress(int percent);

protected:
    void run() override;

private:
    Outcome sweep();

    double minimumMs;
    double maximumMs;
    int steps;
    int framesPerStep;
    QString key;
    uint64_t restoreIntegrationUs = 0;
    std::atomic<Outcome> lastOutcome { NotRun };
};
