#pragma once

#include "remote/RemoteProtocol.h"

#include <QByteArray>
#include <QString>

// What the request handlers of the remote manager share.

// A request's fields, read from the payload the header announces; an unreadable payload acts as
// a message with its fields at their defaults (0, false, empty).
template <typename Message>
Message parseRequest(const VELTRA_HEAD &head, const QByteArray &payload)
{
    Message message;
    const qint64 size = qMin<qint64>(head.length, payload.size());
    if (size > 0)
        message.ParseFromArray(payload.constData(), int(size));
    return message;
}

// The answer texts controllers compare byte for byte: "success"; "succsss" (seven letters) for
// the acquisition settings; "faild" for a refusal without a text of its own.
namespace RemoteAnswer {
inline QString success() { return QStringLiteral("success"); }
inline QString settingsApplied() { return QStringLiteral("succsss"); }
inline QString failed() { return QStringLiteral("faild"); }
}
