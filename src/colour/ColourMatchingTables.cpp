#include "ColourMatchingTables.h"

#include "ColourTables.h"

#include <QDebug>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <exception>

std::vector<double> observerWavelengths;
std::vector<double> observerXBar;
std::vector<double> observerYBar;
std::vector<double> observerZBar;
std::vector<double> illuminantWavelengths;
std::vector<double> illuminantPower;

void loadObserverTable(const QString &fileName)
{
    initColourResources();
    const QString path = observerDir + "/" + fileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Failed to open file:" << path;
        return;
    }
    observerWavelengths.clear();
    observerXBar.clear();
    observerYBar.clear();
    observerZBar.clear();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(',');
        if (fields.size() != 4) {
            qDebug() << "Error parsing line:" << line;
            continue;
        }
        try {
            observerWavelengths.push_back(fields[0].toDouble());
            observerXBar.push_back(fields[1].toDouble());
            observerYBar.push_back(fields[2].toDouble());
            observerZBar.push_back(fields[3].toDouble());
        } catch (const std::exception &e) {
            qDebug() << "Error converting to double:" << e.what();
        }
    }
}

void loadIlluminantTable(const QString &fileName)
{
    initColourResources();
    const QString path = lightPowerDir + "/" + fileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Failed to open file:" << path;
        return;
    }
    illuminantWavelengths.clear();
    illuminantPower.clear();
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(',');
        if (fields.size() != 2) {
            qDebug() << "Error parsing line:" << line;
            continue;
        }
        bool okWavelength = false, okValue = false;
        const double wavelength = fields[0].trimmed().toDouble(&okWavelength);
        const double value = fields[1].trimmed().toDouble(&okValue);
        if (!okWavelength || !okValue) {
            qDebug() << "Error converting to double:" << line;
            continue;
        }
        if (wavelength >= 360.0 && wavelength <= 830.0) {
            illuminantWavelengths.push_back(wavelength);
            illuminantPower.push_back(value);
        }
    }
}
