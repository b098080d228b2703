#pragma once

#include <QByteArray>
#include <QString>

// The announcement network spectrometers send to UDP port 8888:
// "zavixmodule" + ":<model>,SN:<serial>..." (items "key:value" split at ',').
namespace NetworkAnnouncement {
// Whether the datagram starts with the 11-byte tag.
bool hasTag(const QByteArray &datagram);
// The datagram without its first 5 bytes, white space trimmed at both ends.
QString body(const QByteArray &datagram);
// The serial number of an "SN" value: the part after its last '~', or the whole
// value when there is none or it is the first character.
QString serialNumber(const QString &value);
// The items of an announcement body.
struct Items
{
    bool hasModel = false; // a "module" item was present
    QString model;         // its value
    bool hasSerial = false; // an "SN" item was present
    QString serial;         // the serialNumber of the last one's value
};
// Reads the "key:value" items of a body in order; unknown keys are skipped. False
// when an item does not have exactly one ':', with *out holding the items before it.
bool parseItems(const QString &body, Items *out);
// A sender address without the IPv6-mapped prefix (the part after the last ':').
QString deviceAddress(const QString &sender);
}
