#include "DarkCalibrationFile.h"

#include "ConfigManager.h"

#include <QFile>
#include <QTextStream>

int readDarkCalibrationPixelCount()
{
    QFile file(ConfigManager::getInstance()->getDeviceDir(QString()) + "/newdark.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QTextStream in(&file);
    in.setLocale(QLocale::c());
    int count = 0;
    in >> count;
    return in.status() == QTextStream::Ok ? count : 0;
}
