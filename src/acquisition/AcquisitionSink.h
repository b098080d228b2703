#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

// Where every effect of an acquisition run goes besides the spectra it emits:
// the state changes the thread makes on the main window, the frames it stores
// and queues, the texts it shows. Vectors leave as owned copies; the receiver
// keeps them wherever it likes. The methods marked "GUI thread" are only called
// there (the thread queues them); the others run in the acquisition thread.
class AcquisitionSink
{
public:
    virtual ~AcquisitionSink() = default;

    // ---- main window -----------------------------------------------------------------
    // The trigger mode the thread gave to the devices.
    virtual void setTriggerMode(int mode) = 0;
    // A run that ended itself (the frame store): COLLECT_SINGLE.
    virtual void setCollectState(int state) = 0;
    // The number of spectrometers the scan listed.
    virtual void setDeviceCount(int count) = 0;
    // The last temperature read, in degrees Celsius.
    virtual void setDeviceTemperature(float celsius) = 0;
    // GUI thread: the text of the temperature label.
    virtual void setTemperatureText(const QString &text) = 0;
    // GUI thread: an operator tip shown for ms milliseconds.
    virtual void showTip(const QString &text, int ms) = 0;

    // ---- period panel: the frame store ----------------------------------------------------
    // The frame for a slot, batchPixelCount() values (what fits of the read, zeros after it).
    virtual void storeBatchFrame(int slot, QVector<double> frame) = 0;
    virtual void setBatchFrameIndex(int index) = 0;
    virtual void setBatchFrameNumbers(int slot, uint16_t first, uint16_t second) = 0;
    // GUI thread: start and end (ms since the epoch) of a super-speed run.
    virtual void superSpeedStart() = 0;
    virtual void superSpeedFinish(qint64 endMs) = 0;

    // ---- efficiency panel ---------------------------------------------------------------------
    // GUI thread: a block of read times in ms for the efficiency plot; the thread
    // waits until it is taken.
    virtual void addReadTimes(QVector<double> ms) = 0;

    // ---- fast-save worker -------------------------------------------------------------------
    // Appends the stamp and the spectrum together under the queue's mutex.
    virtual void queueFastSave(qint64 stamp, QVector<double> spectrum) = 0;

    // ---- display handshake -------------------------------------------------------------------
    // A displayed frame is on its way to the GUI: the GUI counts as busy from now until it has
    // finished with it, so frames read meanwhile are not queued behind it. Hosts without such a
    // flag ignore it.
    virtual void markSpectrumInProcessing() {}
};
