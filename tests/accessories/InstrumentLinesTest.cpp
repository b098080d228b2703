#include "accessories/InstrumentLines.h"
#include "platform/serialport/SerialPort.h"
#include "SettingsSandbox.h"

#include <gtest/gtest.h>

// The stored line of every instrument is left out of the free ports as soon as it is stored,
// whatever the instrument is doing, and an instrument with no stored line keeps nothing.
TEST(InstrumentLines, EveryStoredLineIsNoFreePort)
{
    SettingsSandbox settings;
    ConfigManager *store = settings.store();
    const QStringList ports{"/dev/line-1", "/dev/line-2", "/dev/line-3", "/dev/line-4"};
    InstrumentLines::reserveStoredLines();
    EXPECT_EQ(SerialPort::withoutPortsInUse(ports), ports);
    const struct
    {
        const char *name;
        std::function<void(const QString &)> store;
        QString line;
    } cases[] = {
        {"power supply", [store](const QString &p) { store->setPowerSupplyPort(p); }, "/dev/line-2"},
        {"temperature stage", [store](const QString &p) { store->setTemperatureStagePort(p); }, "/dev/line-4"},
        {"serial spectrometer", [store](const QString &p) { store->setSerialSpectrometerPort(p); }, "/dev/line-1"},
    };
    QStringList free = ports;
    for (const auto &c : cases) {
        c.store(c.line);
        free.removeAll(c.line);
        EXPECT_EQ(SerialPort::withoutPortsInUse(ports), free) << c.name;
    }
    // Reserved once more: nothing changes.
    InstrumentLines::reserveStoredLines();
    EXPECT_EQ(SerialPort::withoutPortsInUse(ports), free);
    InstrumentLines::withdrawStoredLines();
    EXPECT_EQ(SerialPort::withoutPortsInUse(ports), ports);
}
