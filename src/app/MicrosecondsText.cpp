/*
 * Splits the time by division and remainder: 1002003 gives "1s2ms3us". A negative time gives an
 * empty text, as no part reaches 1.
 */
#include "app/MicrosecondsText.h"

QString formatMicroseconds(qint64 us)
{
    QString text;
    const qint64 seconds = us / 1000000;
    const qint64 milliseconds = (us % 1000000) / 1000;
    const qint64 micro = us % 1000;
    if (seconds >= 1)
        text += QString("%1s").arg(seconds);
    if (milliseconds >= 1)
        text += QString("%1ms").arg(milliseconds);
    if (micro >= 1)
        text += QString("%1us").arg(micro);
    return text;
}
