#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class SpectrometerManager;

// Writes a group of consecutive memory slots of a spectrometer that only make sense together (the
// four wavelength coefficients, the eight non-linearity coefficients). The slots' old contents are
// read first; when a write fails, the slots already written get their old bytes back, so the
// device never keeps half a new polynomial. The device needs a pause between two writes
// (PauseMs, scaled by FixedWaits).
class MemorySlotGroupWriter
{
public:
    enum Result {
        Written,      // every slot holds its new bytes
        NotRead,      // an old content could not be read: nothing written
        WriteFailed,  // a write failed; the slots written before it were restored
        RestoreFailed // a write failed and a slot could not be restored (logged)
    };

    static constexpr int PauseMs = 300;

    explicit MemorySlotGroupWriter(SpectrometerManager &manager);

    // The pause between two writes, given the nominal milliseconds; by default the calling thread
    // waits FixedWaits::ms(nominal) while it processes its events.
    void setPause(std::function<void(int nominalMs)> pause);

    // Writes buffers[i] into slot firstSlot + i (each with its own length), pausing between two
    // slots.
    Result write(const QString &key, int firstSlot, const QList<QByteArray> &buffers);
    // Writes buffers[i] into slots[i] in the order given, pausing pauseMs (nominal) after every
    // write, the last one included, for devices that want the pause before any next command.
    Result writeEach(const QString &key, const QList<int> &slotNumbers, const QList<QByteArray> &buffers, int pauseMs);

private:
    Result writeSlots(const QString &key, const QList<int> &slotNumbers, const QList<QByteArray> &buffers, int pauseMs,
                      bool pauseAfterLast);

    SpectrometerManager &manager;
    std::function<void(int)> pause;
};
