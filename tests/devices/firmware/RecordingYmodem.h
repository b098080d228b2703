#pragma once

#include "devices/firmware/VtYmodem.h"

#include <QByteArray>

#include <functional>
#include <vector>

// An engine whose hooks record every write and event; the header hook answers with
// the configured contents and answer.
class RecordingYmodem : public VtYmodem
{
public:
    using VtYmodem::VtYmodem;

    struct Event { int status; bool dataNull; bool lengthNull; };

    std::vector<QByteArray> writes;
    std::vector<Event> events;
    QByteArray header;          // copied into the header block on status 1
    uint32_t headerLength = 0;  // reported length (may differ from header.size())
    int headerAnswer = AnswerGoOn;
    std::function<void(const QByteArray &)> onWrite;

    QByteArray allWritten() const
    {
        QByteArray all;
        for (const QByteArray &w : writes)
            all += w;
        return all;
    }

protected:
    int onEvent(int status, uint8_t *data, uint32_t *length) override
    {
        events.push_back({status, data == nullptr, length == nullptr});
        if (status == EventHeaderRequested && data && length) {
            std::copy(header.constBegin(), header.constBegin() + std::min<int>(header.size(), 128), data);
            *length = headerLength;
            return headerAnswer;
        }
        return 0;
    }
    int readBytes(uint8_t *, uint32_t) override { return 0; }
    int writeBytes(const uint8_t *buffer, uint32_t length) override
    {
        writes.emplace_back(reinterpret_cast<const char *>(buffer), int(length));
        if (onWrite)
            onWrite(writes.back());
        return int(length);
    }
};
