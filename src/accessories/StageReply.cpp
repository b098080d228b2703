/*
 * Picks values out of the stage's replies by position, without checking which command they answer.
 * Outputs are written only on success.
 */
#include "accessories/StageReply.h"

#include <cmath>

namespace StageReply {

bool textAfterEquals(const QByteArray &reply, QByteArray *text)
{
    const int at = reply.lastIndexOf('=');
    // An "=" at index 0 is refused too. "TC1:TCSW=1\r" has it at 8 and yields "1\r", with the
    // ending kept.
    if (at < 1)
        return false;
    *text = reply.mid(at + 1);
    return true;
}

bool numberAfterEquals(const QByteArray &reply, double *value)
{
    QByteArray text;
    if (!textAfterEquals(reply, &text))
        return false;
    QByteArray digits;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
            digits.append(c);
    }
    bool ok = false;
    const double v = digits.toDouble(&ok); // QByteArray::toDouble reads the C locale
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

int lastCharacter(const QByteArray &reply)
{
    if (reply.size() < 2 || !reply.endsWith('\r'))
        return -1;
    return static_cast<unsigned char>(reply.at(reply.size() - 2));
}

} // namespace StageReply
