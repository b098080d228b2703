#include "MemorySlotGroupWriter.h"

#include "FixedWaits.h"
#include "MemorySlotText.h"
#include "SpectrometerManager.h"
#include "WaitProcessingEvents.h"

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
    QList<QByteArray> old;
    for (int i = 0; i < buffers.size(); ++i) {
        QByteArray bytes(MemorySlotText::ReadBytes, '\0');
        const int count = manager.readEEPROMSlot(key, firstSlot + i, reinterpret_cast<uint8_t *>(bytes.data()),
                                                 MemorySlotText::ReadBytes);
        if (count < 1) {
            qWarning() << "memory slot" << firstSlot + i << "of" << key << "could not be read before writing:" << count;
            return NotRead;
        }
        old << bytes.left(count);
    }
    for (int i = 0; i < buffers.size(); ++i) {
        const QByteArray &buffer = buffers[i];
        const int written = manager.writeEEPROMSlot(key, firstSlot + i, reinterpret_cast<const uint8_t *>(buffer.constData()),
                                                    buffer.size());
        if (written > 0) {
            if (i + 1 < buffers.size())
                pause(PauseMs);
            continue;
        }
        qWarning() << "memory slot" << firstSlot + i << "of" << key << "was not written:" << written;
        Result result = WriteFailed;
        for (int j = 0; j < i; ++j) {
            pause(PauseMs);
            const QByteArray &bytes = old[j];
            if (manager.writeEEPROMSlot(key, firstSlot + j, reinterpret_cast<const uint8_t *>(bytes.constData()),
                                        bytes.size()) <= 0) {
                qWarning() << "memory slot" << firstSlot + j << "of" << key << "could not get its old contents back";
                result = RestoreFailed;
            }
        }
        return result;
    }
    return Written;
}
