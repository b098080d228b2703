/*
 * Text helpers that take a spectrometer's datagram apart: hasTag recognises it, body cuts it down
 * to the item text, and parseItems picks model and serial number from that.
 */
#include "devices/spectrometer/NetworkAnnouncement.h"

#include <QStringList>

namespace NetworkAnnouncement {

bool hasTag(const QByteArray &datagram)
{
    return datagram.startsWith("zavixmodule");
}

QString body(const QByteArray &datagram)
{
    // Five bytes remove just "zavix", so the text still begins with "module", the key parseItems
    // looks for.
    return QString::fromUtf8(datagram.mid(5)).trimmed();
}

QString serialNumber(const QString &value)
{
    const int at = value.lastIndexOf('~');
    // "AB~12~345" gives "345".
    return at > 0 ? value.mid(at + 1) : value;
}

bool parseItems(const QString &body, Items *out)
{
    Items &items = *out;
    items = Items();
    for (const QString &item : body.split(',')) {
        const QStringList parts = item.split(':');
        if (parts.size() != 2)
            return false;
        if (parts[0] == QLatin1String("module")) {
            items.hasModel = true;
            items.model = parts[1];
        } else if (parts[0] == QLatin1String("SN")) {
            items.hasSerial = true;
            items.serial = serialNumber(parts[1]);
        }
    }
    return true;
}

QString deviceAddress(const QString &sender)
{
    const int at = sender.lastIndexOf(':');
    return at >= 0 ? sender.mid(at + 1) : sender;
}

} // namespace NetworkAnnouncement
