/*
 * Builds and checks the texts with which two ends of a connection prove to each other that they
 * hold the same secret. Each end answers the other's nonce with a keyed hash, so a caller must
 * keep the nonce it sent until the answer is checked. The functions keep no state, and each
 * builder has a checker that relies on its exact format, so the two must change together.
 */
#include "identification/ServiceHandshake.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    QRandomGenerator *source = QRandomGenerator::system();
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(source->bounded(256));
    return raw.toHex();
}

// The role is part of the hashed text, so a service's proof never passes as a client's, even for
// the same nonce.
QByteArray mac(const QByteArray &secret, const char *role, const QByteArray &nonce)
{
    return QMessageAuthenticationCode::hash(QByteArray(role) + "," + nonce, secret, QCryptographicHash::Sha256)
        .toHex();
}

// Compares without stopping at the first difference: the time tells nothing of the secret.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Accepts what randomHex(16) yields: 32 lower-case digits. This also rules out commas, which
// separate the fields.
bool isNonce(const QByteArray &text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

namespace ServiceHandshake {

QByteArray newSecret()
{
    return randomHex(32);
}

QByteArray newNonce()
{
    return randomHex(16);
}

QByteArray hello(const QByteArray &clientNonce)
{
    return "hello," + clientNonce + ",over";
}

QByteArray helloNonce(const QByteArray &data)
{
    if (!data.startsWith("hello,") || !data.endsWith(",over"))
        return {};
    // The numbers are the lengths of "hello," and ",over". In "hello,over" both share one comma,
    // so the length becomes -1 and mid returns "over", which isNonce refuses.
    const QByteArray nonce = data.mid(6, data.size() - 6 - 5);
    return isNonce(nonce) ? nonce : QByteArray();
}

QByteArray greeting(const QByteArray &secret, const QByteArray &clientNonce, const QByteArray &serviceNonce)
{
    return mac(secret, "service", clientNonce) + "," + serviceNonce + ",\n";
}

bool checkGreeting(const QByteArray &secret, const QByteArray &clientNonce, const QByteArray &line,
                   QByteArray *serviceNonce)
{
    if (!line.endsWith(",\n"))
        return false;
    const QList<QByteArray> fields = line.left(line.size() - 2).split(',');
    if (fields.size() != 2 || !isNonce(fields[1]) || !sameBytes(fields[0], mac(secret, "service", clientNonce)))
        return false;
    *serviceNonce = fields[1];
    return true;
}

QByteArray clientProof(const QByteArray &secret, const QByteArray &serviceNonce)
{
    return mac(secret, "client", serviceNonce) + ",";
}

bool checkClientProof(const QByteArray &secret, const QByteArray &serviceNonce, const QByteArray &data,
                      QByteArray *request)
{
    // The hex proof holds no comma, so the first one ends it; later commas stay in the request.
    const int comma = data.indexOf(',');
    if (comma < 0 || !sameBytes(data.left(comma), mac(secret, "client", serviceNonce)))
        return false;
    *request = data.mid(comma + 1);
    return true;
}

} // namespace ServiceHandshake
