#pragma once

#include <QByteArray>

// The cipher and digests of firmware upgrade files, through OpenSSL's libcrypto.
namespace FirmwareCrypto {
// AES-256-CBC without padding: key = SHA-256 of the passphrase's bytes, IV = the
// first 16 bytes of that same digest. The result keeps the input's full length.
// Empty for an empty input, an input whose length is not a multiple of 16, or a
// cipher failure.
QByteArray decrypt(const QByteArray &data, const QByteArray &passphrase);
// The inverse, for tools and tests (same key, IV and length rule).
QByteArray encrypt(const QByteArray &data, const QByteArray &passphrase);
QByteArray md5(const QByteArray &data);
QByteArray sha256(const QByteArray &data);
}
