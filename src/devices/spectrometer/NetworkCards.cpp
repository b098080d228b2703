/*
 * Supplies the network card list, from the injected lister when one is set and from Qt's
 * interfaces otherwise.
 */
#include "devices/spectrometer/NetworkCards.h"

#include <QNetworkAddressEntry>
#include <QNetworkInterface>

#include <mutex>

namespace {
std::mutex listerLock;
NetworkCards::Lister injected;

QList<NetworkCard> systemCards()
{
    QList<NetworkCard> cards;
    for (const QNetworkInterface &card : QNetworkInterface::allInterfaces()) {
        const auto flags = card.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        NetworkCard entry;
        entry.name = card.humanReadableName();
        entry.index = card.index();
        // A card left without addresses is still listed, with an empty address list.
        for (const QNetworkAddressEntry &address : card.addressEntries())
            if (!address.ip().isLoopback())
                entry.addresses.append(address.ip());
        cards.append(entry);
    }
    return cards;
}
} // namespace

namespace NetworkCards {

QList<NetworkCard> list()
{
    // The lister is copied under the lock and called after its release, so a slow listing does not
    // hold up setLister, and a lister may call setLister without deadlock.
    Lister lister;
    {
        std::lock_guard<std::mutex> guard(listerLock);
        lister = injected;
    }
    return lister ? lister() : systemCards();
}

void setLister(Lister lister)
{
    std::lock_guard<std::mutex> guard(listerLock);
    injected = std::move(lister);
}

} // namespace NetworkCards
