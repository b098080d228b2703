#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Gives a mapped block of frames back to the system.
struct SuperSpeedBlockRelease
{
    size_t bytes = 0;
    void operator()(double *p) const;
};

// The frame store of ultra-fast continuous collection: one contiguous block of frames x pixels
// doubles and two uint16 per frame (the device's frame number and frame interval), zero-filled
// and touched when allocated, so the acquisition loop only copies each frame into its slot.
// Every scalar the acquisition thread reads or writes is atomic; the buffers are written by the
// thread only while the state is BatchRunning and read by the panel only after the end of the
// run has been reported.
class SuperSpeedStore
{
public:
    static constexpr int MaxFrames = 30000;

    enum Allocation { Allocated, TooManyFrames, NoMemory, NothingToAllocate };
    // Releases what was held, then takes frames x pixels doubles (limit and allocation failures
    // leave nothing taken).
    Allocation allocate(int frames, int pixels);
    void release();
    bool hasBuffers() const { return bool(values); }
    // The most bytes one store may take (none by default; tests lower it).
    void setAllocationLimitBytes(qint64 bytes) { limitBytes = bytes; }
    static qint64 bytesFor(int frames, int pixels);

    // Slot access; nullptr outside the store.
    double *batchFrame(int slot);
    const double *frame(int slot) const;
    // Copies what fits of the values into the slot (zeros stay after them).
    void storeFrame(int slot, const double *data, int count);
    void setFrameNumbers(int slot, uint16_t number, uint16_t interval);
    uint16_t frameNumber(int slot) const;
    uint16_t frameInterval(int slot) const;

    // Shared with the acquisition thread.
    std::atomic<int> state{0};        // BatchState
    std::atomic<int> frameCount{10};  // frames requested
    std::atomic<int> frameIndex{0};   // frames stored so far
    std::atomic<int> pixelCount{2048};
    // The efficiency combo's index (x 500 frames between two updates of the efficiency plot).
    std::atomic<int> efficiencyUpdate{0};

private:
    std::unique_ptr<double[], SuperSpeedBlockRelease> values;
    std::unique_ptr<uint16_t[]> numbers;
    std::unique_ptr<uint16_t[]> intervals;
    int slotCount = 0;
    int width = 0;
    qint64 limitBytes = -1;
};

// The CSV file of an ultra-fast run.
namespace SuperSpeedFile {
// The header: with frame numbers ",,,caption,\nframe,real frame,interval pre frame," else
// "caption,", then every label with ",", then "\n".
QByteArray header(const QString &caption, const QStringList &labels, bool frameNumbers);
// Row of frame i (from 1): "i,number,intervalus," or "frame:i,", then every value with ",", "\n".
void appendRow(QByteArray &out, int i, const double *values, int count, bool frameNumbers, uint16_t number,
               uint16_t interval);
// Writes the header and the first `frames` slots to path (temporary file, then rename); the text
// goes out after frame 1 and then every 20 frames. progress(i, frames) after each row. False
// with the cause in *error.
bool write(const QString &path, const QString &caption, const QStringList &labels, const SuperSpeedStore &store,
           int frames, bool frameNumbers, const std::function<void(int, int)> &progress, QString *error);
}
