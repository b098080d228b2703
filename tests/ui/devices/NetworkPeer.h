#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QUdpSocket>

#include <vector>

// The Python peers of tests/ui/devices/network_peer.py.
namespace NetworkPeer {

inline QString script()
{
    return TestSupport::sourceDir() + "/tests/ui/devices/network_peer.py";
}

// Sends the datagrams from source to dest:port; true when they went out.
inline bool announce(const QString &source, const QString &dest, quint16 port, const std::vector<QByteArray> &datagrams)
{
    QStringList args{script(), "announce", source, dest, QString::number(port)};
    for (const QByteArray &d : datagrams)
        args << QString::fromLatin1(d.toHex());
    QProcess p;
    p.start("/usr/bin/python3", args);
    return p.waitForFinished(TestSupport::waitCeilingMs) && p.exitCode() == 0;
}

// A TCP listener on address; answers its port, 0 when it did not come up.
inline quint16 listen(QProcess &p, const QString &address)
{
    p.start("/usr/bin/python3", {script(), "listen", address});
    while (!p.canReadLine())
        if (!p.waitForReadyRead(TestSupport::waitCeilingMs))
            return 0;
    return quint16(p.readLine().trimmed().toUInt());
}

// A UDP port that was free a moment ago on every address.
inline quint16 freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    return s.localPort();
}

} // namespace NetworkPeer
