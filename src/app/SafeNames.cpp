/*
 * Cleans outside text into a single path component and recognises serial port names by pattern
 * alone, without looking for the device.
 */
#include "app/SafeNames.h"

#include <QRegularExpression>

QString sanitizeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        // "C:\x" becomes "C__x".
        if (u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':')
            out.append('_');
        else
            out.append(c);
    }
    // ".." becomes "__", while "a.." keeps its dots.
    bool onlyDots = !out.isEmpty();
    for (const QChar c : out)
        onlyDots = onlyDots && c == '.';
    if (onlyDots)
        out.fill('_');
    if (out.isEmpty())
        out = "_";
    return out;
}

bool isSerialPortName(const QString &name)
{
    static const QRegularExpression windowsForm("^COM[0-9]+$", QRegularExpression::CaseInsensitiveOption);
    // Letters must follow tty, so "/dev/ttyUSB0" matches and "/dev/tty1" does not.
    static const QRegularExpression linuxForm("^/dev/(tty[A-Za-z]+[0-9]*|pts/[0-9]+|serial/.+|ttyS[0-9]+)$");
    return windowsForm.match(name).hasMatch() || linuxForm.match(name).hasMatch();
}
