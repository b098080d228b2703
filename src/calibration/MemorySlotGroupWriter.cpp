/*
 * Writes a set of device memory slots as one unit. Both public calls build or take a list of slot
 * numbers and end in writeSlots, differing only in the pause length and in whether a pause follows
 * the last write. That routine first reads every old content, then writes in order, and on the
 * first refused write goes back over the slots done before it. The pause is a replaceable
 * function, so the sequence can run without real waiting.
 */
#include "calibration/MemorySlotGroupWriter.h"

#include "app/FixedWaits.h"
#include "calibration/MemorySlotText.h"
#include "devices/spectrometer/SpectrometerManager.h"
#include "app/WaitProcessingEvents.h"

#include <QDebug>

MemorySlotGroupWriter::MemorySlotGroupWriter(SpectrometerManager &manager)
    : manager(manager), pause([](int nominalMs) { waitProcessingEvents(FixedWaits::ms(nominalMs)); })
{
}

void MemorySlotGroupWriter::setPause(std::function<void(int)> replacement)
{
    pause = std::move(replacement);
}

MemorySlotGroupWriter::Result MemorySlotGroupWriter::write(const QString &key, int firstSlot,
                                                           const QList<QByteArray> &buffers)
{
    QList<int> slotNumbers;
    for (int i = 0; i < buffers.size(); ++i)
        slotNumbers << firstSlot + i;
    return writeSlots(key, slotNumbers, buffers, PauseMs, false);
}

MemorySlotGroupWriter::Result MemorySlotGroupWriter::writeEach(const QString &key, const QList<int> &slotNumbers,
                                                               const QList<QByteArray> &buffers, int pauseMs)
{
    return writeSlots(key, slotNumbers, buffers, pauseMs, true);
}

MemorySlotGroupWriter::Result MemorySlotGroupWriter::writeSlots(const QString &key, const QList<int> &slotNumbers,
                                                                const QList<QByteArray> &buffers, int pauseMs,
                                                                bool pauseAfterLast)
{
    // Each buffer needs its own slot number; lists of different lengths are turned away before the
    // device is touched.
    if (slotNumbers.size() != buffers.size())
        return NotRead;
    QList<QByteArray> old;
    // All reads finish before the first write, so a slot that cannot be read stops the group while
    // the device is still unchanged.
    for (int i = 0; i < buffers.size(); ++i) {
        QByteArray bytes(MemorySlotText::ReadBytes, '\0');
        const int count = manager.readEEPROMSlot(key, slotNumbers[i], reinterpret_cast<uint8_t *>(bytes.data()),
                                                 MemorySlotText::ReadBytes);
        if (count < 1) {
            qWarning() << "memory slot" << slotNumbers[i] << "of" << key << "could not be read before writing:" << count;
            return NotRead;
        }
        // Only the bytes the device answered are kept, so a restore writes back that many and none
        // of the zero padding.
        old << bytes.left(count);
    }
    for (int i = 0; i < buffers.size(); ++i) {
        const QByteArray &buffer = buffers[i];
        const int written = manager.writeEEPROMSlot(key, slotNumbers[i], reinterpret_cast<const uint8_t *>(buffer.constData()),
                                                    buffer.size());
        if (written > 0) {
            // The first i with i + 1 equal to the size is the last slot: four buffers give three
            // pauses, or four with pauseAfterLast.
            if (pauseAfterLast || i + 1 < buffers.size())
                pause(pauseMs);
            continue;
        }
        qWarning() << "memory slot" << slotNumbers[i] << "of" << key << "was not written:" << written;
        Result result = WriteFailed;
        // The pause comes before each restore because a write attempt has just preceded it. A
        // failure at i = 2 gives pause, slot 0, pause, slot 1. One failed restore does not end the
        // loop, so the remaining slots still get their old bytes.
        for (int j = 0; j < i; ++j) {
            pause(pauseMs);
            const QByteArray &bytes = old[j];
            if (manager.writeEEPROMSlot(key, slotNumbers[j], reinterpret_cast<const uint8_t *>(bytes.constData()),
                                        bytes.size()) <= 0) {
                qWarning() << "memory slot" << slotNumbers[j] << "of" << key << "could not get its old contents back";
                result = RestoreFailed;
            }
        }
        return result;
    }
    return Written;
}
