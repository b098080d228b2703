// The settings files are plain ini: Python's configparser reads what the store
// writes, and the store reads what Python writes.
#include "ConfigStoreFixture.h"

#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

TEST_F(ConfigStoreTest, PythonReadsTheStoreFiles)
{
    // Covers a number, a bool, a fraction, a text with commas, a named group, a device file and
    // the registry file.
    store->setSnr(12);
    store->setStrayLightCorrection(false);
    store->setXAxisMax(2500.5);
    store->setCameraSettings("0,6,6235,1104,0,0,0,0,1");
    store->setRadiaUnit("W/cm2/nm");
    store->setUsIntegration(123456, "DEV-9");
    store->setLanguage(2);

    // optionxform = str keeps the case of the key names, which configparser would otherwise lower.
    // The quotes QSettings puts round a text with commas are part of the value for Python, hence
    // the strip.
    const QString script = R"PY(
import configparser, sys
def load(p):
    c = configparser.RawConfigParser(strict=False)
    c.optionxform = str
    c.read(p, encoding="utf-8")
    return c
soft = load(sys.argv[1]); dev = load(sys.argv[2]); reg = load(sys.argv[3])
print(soft["General"]["snr"])
print(soft["General"]["stray_light_correction"])
print(float(soft["Plot"]["xaxis_max"]))
print(soft["General"]["camerasettings"].strip('"'))
print(soft["Radio"]["radia_unit"])
print(int(dev["General"]["us_integration"]))
print(int(reg["General"]["language"]))
)PY";
    bool ok = false;
    // There is no restart before this call, and Python is another process, so the setters must
    // already have brought their values to disk.
    const QString out = TestSupport::runPython(
        script, {dataDir() + "/soft.ini", dataDir() + "/DEV-9/device.ini", registryFile()}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts),
              QStringList({"12", "false", "2500.5", "0,6,6235,1104,0,0,0,0,1", "W/cm2/nm", "123456", "2"}));
}

TEST_F(ConfigStoreTest, StoreReadsWhatPythonWrites)
{
    // The instance is dropped before Python writes, and fetched again only afterwards, so it loads
    // the new files.
    ConfigManager::resetInstance();
    // configparser writes "key = value" with spaces round the sign, which the store must accept.
    // The integration time 6000000000 is above 4294967295 and so needs 64 bits.
    const QString script = R"PY(
import configparser, sys, os
c = configparser.RawConfigParser()
c.optionxform = str
c["General"] = {"snr": "9", "stray_light_correction": "false", "fastsavepath": "/data/fast"}
c["algorithms"] = {"AutoPress": "true", "Normalization_peak": "1002.25"}
os.makedirs(os.path.dirname(sys.argv[1]), exist_ok=True)
with open(sys.argv[1], "w", encoding="utf-8") as f:
    c.write(f)
d = configparser.RawConfigParser()
d.optionxform = str
d["General"] = {"us_integration": "6000000000", "laser_wavelength": "532.08"}
d["advanced"] = {"op_autobasing": "1"}
os.makedirs(os.path.dirname(sys.argv[2]), exist_ok=True)
with open(sys.argv[2], "w", encoding="utf-8") as f:
    d.write(f)
)PY";
    bool ok = false;
    TestSupport::runPython(script, {dataDir() + "/soft.ini", dataDir() + "/PY-1/device.ini"}, &ok);
    ASSERT_TRUE(ok);
    store = ConfigManager::getInstance();
    EXPECT_EQ(store->getSnr(), 9);
    EXPECT_FALSE(store->getStrayLightCorrection());
    EXPECT_EQ(store->getFastSavePath(), "/data/fast");
    EXPECT_TRUE(store->getAutoPress());
    bool en = true;
    int type = 0;
    double peak = 0, width = 0;
    store->getNormalization(&en, &type, &peak, &width);
    EXPECT_EQ(peak, 1002.25);
    EXPECT_EQ(store->getUsIntegration("PY-1"), 6000000000ull);
    EXPECT_EQ(store->getLaserWavelength("PY-1"), 532.08);
    EXPECT_EQ(store->getOpAutobasing("PY-1"), 1);
}

// Threads each own one group and one device; a value of another group or file
// must never appear in their reads.
TEST_F(ConfigStoreTest, ConcurrentAccessorsNeverMixGroupsOrFiles)
{
    // Atomic because several threads count into it. They only count; the check itself runs on the
    // main thread after the joins.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    const int rounds = 100;
    // This thread writes 0 to 99 and the next one -1000 to -1099, so a value from the other group
    // is seen by its range alone.
    threads.emplace_back([&] {
        for (int i = 0; i < rounds; ++i) {
            store->setXAxisMin(i);
            if (store->getXAxisMin() < 0)
                ++wrong;
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < rounds; ++i) {
            store->setMotorXPos(-1000 - i);
            if (store->getMotorXPos() > -1000)
                ++wrong;
        }
    });
    for (int d = 0; d < 3; ++d) {
        // d is captured by value because the loop variable changes while the thread runs.
        threads.emplace_back([&, d] {
            const QString name = QString("TH-%1").arg(d);
            for (int i = 0; i < rounds; ++i) {
                // The device number sits above the round number: 200057 / 100000 gives 2, whatever
                // the round.
                store->setAvgCount(d * 100000 + i, name);
                const int got = store->getAvgCount(name);
                if (got / 100000 != d)
                    ++wrong;
            }
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < rounds; ++i) {
            // Switches the current device while the others write by name. The average read here
            // depends on timing and is ignored; the baseline is unset and must stay -1.
            store->setCurrentDevice(i % 2 ? "TH-0" : "");
            store->getAvgCount("");
            double lambda = 0, order = 0;
            if (store->getBaseline(&lambda, &order) != -1)
                ++wrong;
        }
    });
    // The threads use locals of this test by reference, so they must end before it returns.
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(store->getAvgCount("TH-2"), 200000 + rounds - 1);
}
