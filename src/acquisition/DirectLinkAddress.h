#pragma once

#include "devices/spectrometer/NetworkCards.h"

#include <QHostAddress>
#include <QList>
#include <QString>

// The local address of the network card that network spectrometers are wired
// to directly: the first IPv4 address, in interface and address order, of a
// card that is not a loop-back and whose name holds no "tun", lying in the
// direct-link subnet (soft.ini "direct_link_subnet", three decimal octets).
// Found once, on first use, and kept for the process.
class DirectLinkAddress
{
public:
    // The machine's card list (NetworkCards), shared with network discovery.
    using LocalInterface = NetworkCard;
    using InterfaceLister = NetworkCards::Lister;

    // The cached address; null when no card lies in the subnet or the subnet is
    // not set or not valid.
    static QHostAddress get();
    // The subnet prefix ("a.b.c") when the text is three decimal octets 0-255, else empty.
    static QString validPrefix(const QString &text);
    // The address the subnet selects from a list of cards (no caching).
    static QHostAddress select(const QList<LocalInterface> &interfaces, const QString &prefix);

    // Tests: an interface list in place of the system's (empty function: the
    // system's again; NetworkCards::setLister), and forgetting the cached address.
    static void setInterfaceLister(InterfaceLister lister);
    static void reset();
};
