/*
 * Checks the address before the port, so when both are bad the result is 1.
 */
#include "app/AddressCheck.h"

#include <QStringList>

int validateIpAndPort(const QString &address, const QString &port)
{
    // Empty parts are kept so that "1..2.3" gives four parts and fails on the empty one.
    const QStringList parts = address.split('.', Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return 1;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok || value >= 256)
            return 1;
    }
    bool ok = false;
    const int portNumber = port.toInt(&ok, 10);
    if (!ok || portNumber < 1 || portNumber > 65535)
        return 2;
    return 0;
}
