// Many threads on the registry at once: network devices added from a pool, and
// keyed calls running while devices are closed and reopened.
#include "SpectrometerFixture.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class RegistryConcurrencyTest : public SpectrometerFixture
{
};

TEST_F(RegistryConcurrencyTest, PoolTasksAddingAddressesAgreeOnIndices)
{
    QThreadPool pool;
    pool.setMaxThreadCount(16);
    std::vector<QFuture<int>> futures;
    for (int i = 0; i < 64; ++i) {
        const QByteArray ip = QString("10.1.0.%1").arg(i % 8).toLatin1();
        futures.push_back(QtConcurrent::run(&pool, [this, ip] {
            return manager->addTCPIPv4Device("NET", ip.constData(), 8888);
        }));
    }
    QMap<int, int> indexOfAddress;
    for (int i = 0; i < 64; ++i) {
        const int index = futures[size_t(i)].result();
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
