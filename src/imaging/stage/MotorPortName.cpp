#include "MotorPortName.h"

#include <QRegularExpression>

QString motorDevicePath(const QString &setting)
{
    static const QRegularExpression comForm("^COM([0-9]+)$", QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = comForm.match(setting.trimmed());
    if (m.hasMatch()) {
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        if (ok && n >= 1)
            return QString("/dev/ttyS%1").arg(n - 1);
    }
    return setting;
}

int motorComIndex(const QString &setting)
{
    QString rest = setting;
    rest.remove("COM");
    bool ok = false;
    const int n = rest.toInt(&ok, 10);
    if (!ok || n <= 0)
        return 0;
    if (n > 49)
        return -1;
    return n - 1;
}
