/*
 * Stateless helpers that recognise an announcement datagram and cut text fields out of it and its
 * sender.
 */
#include "NetworkAnnouncement.h"

namespace NetworkAnnouncement {

bool hasTag(const QByteArray &datagram)
{
    return datagram.startsWith("zavixmodule");
}

QString body(const QByteArray &datagram)
{
    return QString::fromUtf8(datagram.mid(5)).trimmed();
}

QString serialNumber(const QString &value)
{
    const int at = value.lastIndexOf('~');
    // "A~12" gives "12"; a '~' in first place does not count as a separator.
    return at > 0 ? value.mid(at + 1) : value;
}

QString deviceAddress(const QString &sender)
{
    const int at = sender.lastIndexOf(':');
    return at >= 0 ? sender.mid(at + 1) : sender;
}

} // namespace NetworkAnnouncement
