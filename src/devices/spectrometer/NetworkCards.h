#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

// One network card of the machine.
struct NetworkCard
{
    QString name; // the human-readable name, which is also what the system tools take
    bool loopback = false;
    QList<QHostAddress> addresses;
    int index = 0; // the interface index datagrams report
};

// The machine's network cards: those up and running and not loop-back, with
// their loop-back addresses dropped. Tests put a list of their own in place of
// the system's; every user of the card list (network discovery, the direct-link
// address) reads it here.
namespace NetworkCards {
using Lister = std::function<QList<NetworkCard>()>;
QList<NetworkCard> list();
// An empty function restores the system's list.
void setLister(Lister lister);
}
