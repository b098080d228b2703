/*
 * Builds a device's target range from two values in the shared configuration and formats a range
 * as a translated warning.
 */
#include "accessories/tec/TecTargetLimits.h"

#include "app/ConfigManager.h"

#include <QCoreApplication>

TecTargetLimits TecTargetLimits::forDevice(const QString &key)
{
    ConfigManager *settings = ConfigManager::getInstance();
    TecTargetLimits limits;
    limits.minimum = settings->getTecTargetMin(key);
    limits.maximum = settings->getTecTargetMax(key);
    return limits;
}

QString TecTargetLimits::warningText() const
{
    // QString::number drops trailing zeros, so the default range reads -50 ~ 60.
    return QCoreApplication::translate("TecTargetLimits", "目标温度超出范围（%1 ~ %2 ℃）")
        .arg(QString::number(minimum), QString::number(maximum));
}
