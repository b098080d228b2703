/*
 * Translates between the stored motor port setting, device paths and entries of the port list, and
 * remembers the line on which a motor was found. The found line is shared by the whole process, so
 * a mutex guards it.
 */
#include "imaging/stage/MotorPortName.h"

#include "app/ConfigManager.h"
#include "platform/serialport/SerialPort.h"

#include <QRegularExpression>

#include <mutex>

QString motorDevicePath(const QString &setting)
{
    // Case and outer spaces do not matter: " com3 " gives /dev/ttyS2. "COM0" and numbers too large
    // for an int fall through unchanged.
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
    // Only upper-case "COM" is removed: "COM12" gives 11, while a device path is no number and
    // gives 0.
    rest.remove("COM");
    bool ok = false;
    const int n = rest.toInt(&ok, 10);
    if (!ok || n <= 0)
        return 0;
    if (n > 49)
        return -1;
    return n - 1;
}

QStringList motorPortChoices()
{
    QStringList choices;
    for (const QString &name : SerialPort::listPortNames()) {
        if (!choices.contains(name))
            choices << name;
    }
#ifdef Q_OS_WIN
    for (int n = 1; n <= 49; ++n) {
        const QString com = QString("COM%1").arg(n);
        if (!choices.contains(com))
            choices << com;
    }
#endif
    return choices;
}

namespace {
std::mutex foundLock;
QString &foundPort()
{
    static QString port;
    return port;
}
} // namespace

void setFoundMotorPort(const QString &port)
{
    std::lock_guard<std::mutex> lock(foundLock);
    // Written and copied out under the lock, since a QString must not be read while another thread
    // assigns it.
    foundPort() = port;
}

QString foundMotorPort()
{
    std::lock_guard<std::mutex> lock(foundLock);
    return foundPort();
}

QString motorPortSetting()
{
    ConfigManager *config = ConfigManager::getInstance();
#ifndef Q_OS_WIN
    if (!config->hasMotorCom())
        return foundMotorPort();
#endif
    return config->getMotorCom();
}

int motorPortSelection(const QStringList &choices, const QString &setting)
{
    // A listed path selects itself. "COM5" becomes index 4 and is looked up as "COM5" again, so
    // its place in choices counts, not its number.
    static const QRegularExpression comForm("^COM[0-9]+$");
    if (!comForm.match(setting).hasMatch() && choices.contains(setting))
        return choices.indexOf(setting);
    const int n = motorComIndex(setting);
    if (n < 0)
        return -1;
    return choices.indexOf(QString("COM%1").arg(n + 1));
}
