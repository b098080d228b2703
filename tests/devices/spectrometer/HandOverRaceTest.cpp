// The correction reader hands matrices over again and again while reads use them.
#include "SpectrometerFixture.h"

#include <QFile>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class HandOverRaceTest : public SpectrometerFixture
{
};

// Version r of the matrix is r/1000 · I, so a frame of 1000s comes back as
// 1000 − r: every corrected frame tells which version it saw.
TEST_F(HandOverRaceTest, ReadyAlwaysMeansTheNewMatrices)
{
    const int pixels = 16;
    const QString key = openUsb(0, script("SIM", "SIB~1", pixels));
    auto writeVersion = [&](int r) {
        QByteArray csv;
        for (int j = 0; j < pixels; ++j) {
            for (int i = 0; i < pixels; ++i)
                csv += (i ? "," : "") + QByteArray(i == j ? QByteArray::number(r / 1000.0, 'g', 17) : "0");
            csv += "\n";
        }
        QFile file(deviceDir(key) + "/sl_map.csv.tmp");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(csv);
        file.close();
        QFile::remove(deviceDir(key) + "/sl_map.csv");
        ASSERT_TRUE(QFile::rename(deviceDir(key) + "/sl_map.csv.tmp", deviceDir(key) + "/sl_map.csv"));
    };

    std::atomic<int> published { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> checked { 0 };
    std::atomic<int> stale { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                const int floor = published.load();
                if (!manager->isCoefficientsReady())
                    continue;
                QVector<double> frame(pixels, 1000.0);
                manager->strayLightCorrection(key, frame);
                if (frame[0] == 1000.0)
                    continue;  // a new run began meanwhile and the wait ran out
                const int seen = int(1000.0 - frame[0]);
                ++checked;
                if (seen < floor)
                    ++stale;
            }
        });
    }
    for (int r = 1; r <= 25; ++r) {
        writeVersion(r);
        ASSERT_TRUE(readCorrectionData());
        published = r;
    }
    stop = true;
    for (std::thread &t : workers)
        t.join();
    EXPECT_EQ(stale.load(), 0);
    EXPECT_GT(checked.load(), 0);
    QVector<double> frame(pixels, 1000.0);
    manager->strayLightCorrection(key, frame);
    EXPECT_EQ(frame[0], 975.0);
}

// Requests while a run is in progress are served with the newest keys.
TEST_F(HandOverRaceTest, RequestsDuringARunAreServed)
{
    openUsb(0, script("SIM", "SIB~1", 4));
    for (int i = 0; i < 20; ++i)
        manager->startCorrectionCoefReader();
    const QString later = openUsb(1, script("SIM", "SIB~2", 2));
    QFile file(deviceDir(later) + "/sl_map.csv");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0,0\n0,0\n");
    file.close();
    ASSERT_TRUE(readCorrectionData());
    clearLog();
    QVector<double> frame { 3, 4 };
    manager->strayLightCorrection(later, frame);
    EXPECT_FALSE(logContains("The correction parameter does not exist"));
    EXPECT_EQ(frame, QVector<double>({ 3, 4 }));
}

// The program's shutdown closes the spectrometers and then ends: a reader still parsing
// a map after the close would read the settings store while the process tears it down.
TEST_F(HandOverRaceTest, ClosingTheSpectrometersLetsTheReaderFinish)
{
    // A map large enough that its parse is still going on when the close comes.
    const int pixels = 700;
    const QString key = openUsb(0, script("SIM", "SIB~1", pixels));
    QByteArray row;
    for (int i = 0; i < pixels; ++i)
        row += i ? ",0.000125" : "0.000125";
    row += "\n";
    const QString map = deviceDir(key) + "/sl_map.csv";
    QFile file(map);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (int j = 0; j < pixels; ++j)
        file.write(row);
    file.close();

    manager->startCorrectionCoefReader();
    EXPECT_EQ(manager->closeSpectrometers(SpectrometerKindUsb), 0);
    EXPECT_TRUE(manager->isCoefficientsReady());
    EXPECT_TRUE(manager->getDeviceKeys().isEmpty());
    // The fixture removes the maps of the devices still open; this one is closed.
    QFile::remove(map);
}

} // namespace
