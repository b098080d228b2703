#pragma once

#include <QString>

// Checks an IPv4 address text and a port text: 0 valid, 1 bad address (not four
// "."-separated decimal parts each below 256), 2 bad port (not 1 to 65535).
int validateIpAndPort(const QString &address, const QString &port);
