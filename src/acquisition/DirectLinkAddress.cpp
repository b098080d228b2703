/*
 * Finds the local IPv4 address inside the configured subnet and remembers it. The first get()
 * validates the prefix, lists the cards and selects; later calls return the stored answer. A null
 * answer is stored too, so a subnet or card that appears afterwards is not noticed until reset().
 */
#include "acquisition/DirectLinkAddress.h"

#include "app/ConfigManager.h"

#include <QRegularExpression>

#include <mutex>

namespace {

std::mutex cacheLock;
bool cached = false;
QHostAddress cachedAddress;

} // namespace

QString DirectLinkAddress::validPrefix(const QString &text)
{
    static const QRegularExpression octets(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = octets.match(text.trimmed());
    if (!match.hasMatch())
        return QString();
    QStringList parts;
    for (int i = 1; i <= 3; ++i) {
        // Going through a number drops leading zeros: "192.168.001" becomes "192.168.1", which
        // select() needs because it compares text with the address as Qt prints it.
        const int value = match.captured(i).toInt();
        if (value > 255)
            return QString();
        parts.append(QString::number(value));
    }
    return parts.join('.');
}

QHostAddress DirectLinkAddress::select(const QList<LocalInterface> &interfaces, const QString &prefix)
{
    if (prefix.isEmpty())
        return QHostAddress();
    // The dot keeps "192.168.1" from matching 192.168.10.x.
    const QString start = prefix + '.';
    for (const LocalInterface &card : interfaces) {
        if (card.loopback || card.name.contains(QLatin1String("tun")))
            continue;
        for (const QHostAddress &address : card.addresses) {
            if (address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (address.toString().startsWith(start))
                return address;
        }
    }
    return QHostAddress();
}

QHostAddress DirectLinkAddress::get()
{
    // Held through the whole lookup, so threads that arrive together wait for one result instead
    // of each listing the cards.
    std::lock_guard<std::mutex> guard(cacheLock);
    if (!cached) {
        const QString prefix = validPrefix(ConfigManager::getInstance()->getDirectLinkSubnet());
        const QList<LocalInterface> interfaces = NetworkCards::list();
        cachedAddress = select(interfaces, prefix);
        cached = true;
    }
    return cachedAddress;
}

void DirectLinkAddress::setInterfaceLister(InterfaceLister lister)
{
    // Does not drop an address already cached; call reset() as well for the new list to take
    // effect in get().
    NetworkCards::setLister(std::move(lister));
}

void DirectLinkAddress::reset()
{
    std::lock_guard<std::mutex> guard(cacheLock);
    cached = false;
    cachedAddress = QHostAddress();
}
