/*
 * Links the instruments' stored ports to the serial layer: for each table entry it registers,
 * under the entry's name, a callback that reads the port from the configuration whenever it is
 * called, and withdrawing passes an empty callback under the same name.
 */
#include "accessories/InstrumentLines.h"

#include "app/ConfigManager.h"
#include "platform/serialport/SerialPort.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace {

struct Owner
{
    const char *name;
    QString (ConfigManager::*storedPort)();
};

const Owner owners[] = {
    {"power supply", &ConfigManager::getPowerSupplyPort},
    {"temperature stage", &ConfigManager::getTemperatureStagePort},
    {"serial spectrometer", &ConfigManager::getSerialSpectrometerPort},
};

} // namespace

namespace InstrumentLines {

void reserveStoredLines()
{
    for (const Owner &owner : owners) {
        auto storedPort = owner.storedPort;
        SerialPort::setConfiguredPortsSource(QString::fromLatin1(owner.name), [storedPort] {
            const QString port = (ConfigManager::getInstance()->*storedPort)().trimmed();
            // A port that is unset or only blanks gives an empty list, not a list with one empty
            // name.
            return port.isEmpty() ? QStringList() : QStringList{port};
        });
    }
}

void withdrawStoredLines()
{
    for (const Owner &owner : owners)
        SerialPort::setConfiguredPortsSource(QString::fromLatin1(owner.name), {});
}

} // namespace InstrumentLines
