// Many threads on the registry at once: network devices added by a pool of workers, and
// keyed calls running while devices are closed and reopened.
#include "SpectrometerFixture.h"

#include <QMap>
#include <QSet>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class RegistryConcurrencyTest : public SpectrometerFixture
{
};

TEST_F(RegistryConcurrencyTest, PoolTasksAddingAddressesAgreeOnIndices)
{
    // 64 tasks, eight per address, taken by sixteen workers as they come free.
    constexpr int Tasks = 64;
    std::vector<int> indices(Tasks, -1);
    std::atomic<int> next { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < 16; ++w) {
        workers.emplace_back([&] {
            for (int i = next++; i < Tasks; i = next++) {
                const QByteArray ip = QString("10.1.0.%1").arg(i % 8).toLatin1();
                indices[size_t(i)] = manager->addTCPIPv4Device("NET", ip.constData(), 8888);
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    QMap<int, int> indexOfAddress;
    for (int i = 0; i < Tasks; ++i) {
        const int index = indices[size_t(i)];
        if (i < 8)
            indexOfAddress[i] = index;
        else
            EXPECT_EQ(index, indexOfAddress[i % 8]) << i;
    }
    EXPECT_EQ(sdk->callCount("addTCPIPv4Device"), 8);
    QSet<int> distinct;
    for (int index : indexOfAddress)
        distinct << index;
    EXPECT_EQ(distinct.size(), 8);
}

// Keyed calls on one device from four threads while a fifth closes and reopens
// every device: nothing crashes, and the device never sees two threads at once.
TEST_F(RegistryConcurrencyTest, KeyedCallsSurviveCloseAndReopen)
{
    ZelSimDeviceScript s = script("DUO", "DDB~1", 128);
    s.channels.append(ZelSimDeviceScript::Channel { "DUO", "DDB~2" });
    sdk->attachUsbDevice(0, s);
    sdk->attachUsbDevice(1, script("SOLO", "SSB~1", 64));
    QStringList keys;
    manager->openAllSpectrometers(keys);
    sdk->setCallDwellMicroseconds(20);

    std::atomic<bool> stop { false };
    std::atomic<int> calls { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&, w] {
            const QString key = (w % 2) ? "DUO-2" : "DUO-1";
            QVector<double> spectrum;
            while (!stop.load()) {
                manager->getFormattedSpectrum(key, spectrum);
                manager->getDataType(key);
                manager->getFormattedSpectrumLength(key);
                manager->getDeviceInfo(key);
                manager->getDeviceKeys();
                manager->getSerialNumber(key);
                ++calls;
            }
        });
    }
    for (int cycle = 0; cycle < 15; ++cycle) {
        manager->closeSpectrometers(SpectrometerKindUsb);
        QStringList reopened;
        manager->openAllSpectrometers(reopened);
    }
    stop = true;
    for (std::thread &t : workers)
        t.join();
    EXPECT_GT(calls.load(), 0);
    EXPECT_TRUE(sdk->violations().isEmpty()) << sdk->violations().join("\n").toStdString();
    EXPECT_EQ(manager->getDeviceKeys(), QStringList({ "DUO-1", "DUO-2", "SOLO-1" }));
}

} // namespace
