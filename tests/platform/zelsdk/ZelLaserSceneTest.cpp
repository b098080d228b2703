// The simulated spectrometer's laser scene: Raman lines and fluorescence appear only while the
// device's laser is switched on through the SDK, at the wavelength the excitation and the Raman
// shift give (a flash lamp only while the device is triggered); scenarios without them behave as
// before, and malformed entries are refused.
#include "platform/zelsdk/ZelSDKWrapper.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class ZelLaserSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = ZelSDKWrapper::getInstance();
        sdk->resetSimulation();
    }
    void TearDown() override { sdk->resetSimulation(); }

    // Opens the device and sets 100 ms.
    void open(int index)
    {
        int err = 0;
        sdk->openSpectrometer(index, &err);
        ASSERT_EQ(err, 0);
        sdk->setIntegrationTimeMicrosec(index, &err, 100000);
    }
    std::vector<double> frame(int index, int pixels)
    {
        std::vector<double> out(size_t(pixels), -1.0);
        int err = 0;
        EXPECT_EQ(sdk->getFloatFormattedSpectrum(index, &err, out.data(), pixels), pixels);
        EXPECT_EQ(err, 0);
        return out;
    }
    void laser(int index, bool on)
    {
        int err = 0;
        sdk->setLaserSwitch(index, &err, on ? 1 : 0);
        ASSERT_EQ(err, 0);
    }

    ZelSDKWrapper *sdk = nullptr;
};

// The scene of a quadratic axis with one Raman line and a fluorescence hump, checked pixel by
// pixel against numpy, and the line's maximum at the pixel where the axis polynomial reaches
// 1e7 / (1e7/785 - 1001).
TEST_F(ZelLaserSceneTest, TheRamanSceneIsLitOnlyWhileTheLaserIsOn)
{
    const int n = 200;
    ZelSimDeviceScript s;
    s.pixelCount = n;
    s.dataType = 1;
    s.darkLevel = 500.0;
    s.darkSlope = 0.0;
    s.wavelengthPolynomial = { 800.0, 0.5, 2e-4 };
    s.peaks = { { 860.0, 3.0, 7.0 } }; // a lamp line: there with the laser off too
    s.laserNm = 785.0;
    s.ramanLines = { { 1001.0, 4.0, 50.0 } };
    s.fluorescence = { { 1200.0, 900.0, 2.0 } };
    sdk->attachUsbDevice(0, s);
    open(0);

    const QString oracle = R"(
import numpy as np, sys
n = 200
p = np.arange(n)
nm = 800.0 + 0.5 * p + 2e-4 * p * p
lamp = 500.0 + 100.0 * 7.0 * np.exp(-0.5 * ((nm - 860.0) / 3.0) ** 2)
shift = 1e7 / 785.0 - 1e7 / nm
raman = 100.0 * (50.0 * np.exp(-0.5 * ((shift - 1001.0) / 4.0) ** 2)
                 + 2.0 * np.exp(-0.5 * ((shift - 1200.0) / 900.0) ** 2))
line = 1e7 / (1e7 / 785.0 - 1001.0)
roots = np.roots([2e-4, 0.5, 800.0 - line])
pixel = [r.real for r in roots if abs(r.imag) < 1e-12 and 0 <= r.real < n][0]
print(pixel, *lamp, *(lamp + raman))
)";
    const std::vector<double> expected = TestSupport::pythonNumbers(oracle);
    ASSERT_EQ(expected.size(), size_t(1 + 2 * n));
    const double linePixel = expected[0];

    const auto expectFrame = [&](const std::vector<double> &got, size_t offset, const char *what) {
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(got[size_t(i)], expected[offset + size_t(i)], 1e-6) << what << " pixel " << i;
    };
    expectFrame(frame(0, n), 1, "off");
    laser(0, true);
    const std::vector<double> lit = frame(0, n);
    expectFrame(lit, 1 + n, "on");
    // The line's maximum (over the lamp-free difference) is the pixel nearest the analytic place.
    std::vector<double> raman(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        raman[size_t(i)] = lit[size_t(i)] - expected[1 + size_t(i)];
    const int top = int(std::max_element(raman.begin(), raman.end()) - raman.begin());
    EXPECT_EQ(top, int(std::lround(linePixel))) << linePixel;
    laser(0, false);
    expectFrame(frame(0, n), 1, "off again");
}

// A flash lamp (the xenon lamp) is in the frames only while the device is triggered: free running
// (mode 0) gives the dark level and the steady lamp, any triggered mode adds the flash lamp's peak.
TEST_F(ZelLaserSceneTest, TheFlashLampLightsOnlyWhileTheDeviceIsTriggered)
{
    const int n = 100;
    ZelSimDeviceScript s;
    s.pixelCount = n;
    s.dataType = 1;
    s.darkLevel = 300.0;
    s.darkSlope = 0.0;
    s.wavelengthPolynomial = { 200.0, 1.0 };
    s.peaks = { { 220.0, 2.0, 1.0 } };
    s.flashPeaks = { { 250.0, 10.0, 20.0 } };
    sdk->attachUsbDevice(0, s);
    open(0);
    const QString oracle = R"(
import numpy as np
nm = 200.0 + np.arange(100)
steady = 300.0 + 100.0 * 1.0 * np.exp(-0.5 * ((nm - 220.0) / 2.0) ** 2)
flash = steady + 100.0 * 20.0 * np.exp(-0.5 * ((nm - 250.0) / 10.0) ** 2)
print(*steady, *flash)
)";
    const std::vector<double> expected = TestSupport::pythonNumbers(oracle);
    ASSERT_EQ(expected.size(), size_t(2 * n));
    const auto expectFrame = [&](int mode, size_t offset) {
        int err = 0;
        sdk->setTriggerMode(0, &err, mode);
        ASSERT_EQ(err, 0);
        const std::vector<double> got = frame(0, n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(got[size_t(i)], expected[offset + size_t(i)], 1e-6) << "mode " << mode << " pixel " << i;
    };
    expectFrame(0, 0);
    expectFrame(1, size_t(n));
    expectFrame(0, 0);
}

// Without a laser scene the switch changes nothing; with the scene but no excitation known the
// scenario is refused (below), so a laser never lights lines at a made-up wavelength.
TEST_F(ZelLaserSceneTest, ADeviceWithoutRamanLinesLooksTheSameWithTheLaserOn)
{
    ZelSimDeviceScript s;
    s.pixelCount = 64;
    s.dataType = 1;
    s.wavelengthPolynomial = { 800.0, 1.0 };
    s.peaks = { { 830.0, 2.0, 40.0 } };
    s.laserNm = 785.0; // an excitation alone lights nothing
    sdk->attachUsbDevice(0, s);
    open(0);
    const std::vector<double> off = frame(0, 64);
    laser(0, true);
    EXPECT_EQ(frame(0, 64), off);
}

// The lines of a scenario sit by "laserNm", else by the EEPROM's "L:" wavelength.
TEST_F(ZelLaserSceneTest, TheExcitationComesFromLaserNmOrTheEeprom)
{
    struct Case
    {
        const char *excitation;
        double laserNm;
    };
    const Case cases[] = {
        { R"("laserNm": 532.0, "eeprom": {"16": "V:1.0,L:785.0"})", 532.0 },
        { R"("eeprom": {"16": "V:1.0,L:785.0"})", 785.0 },
        { R"("eeprom": {"16": "l:633"})", 633.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.excitation);
        sdk->resetSimulation();
        const QString json = QString(R"({"devices":[{"usb":0,"pixelCount":1000,"dataType":1,"darkLevel":0,
            "darkSlope":0,"wavelengthPolynomial":[500.0,0.5],%1,
            "ramanPeaks":[{"shift":1000.0,"width":30.0,"countsPerMs":10.0}]}]})")
                                 .arg(c.excitation);
        QString error;
        ASSERT_TRUE(sdk->loadScenario(json.toUtf8(), &error)) << error.toStdString();
        open(0);
        laser(0, true);
        const std::vector<double> lit = frame(0, 1000);
        const int top = int(std::max_element(lit.begin(), lit.end()) - lit.begin());
        // Linear axis: the line's wavelength minus 500 nm, over 0.5 nm a pixel.
        const double line = 1e7 / (1e7 / c.laserNm - 1000.0);
        EXPECT_EQ(top, int(std::lround((line - 500.0) / 0.5)));
        // Half a pixel off the centre is at most 8 cm-1 here: the top keeps over 96 % of 1000 counts.
        EXPECT_GT(lit[size_t(top)], 960.0);
        EXPECT_LE(lit[size_t(top)], 1000.0);
    }
}

// The default simulated spectrometers show their polystyrene-like lines with the laser on, each
// at the pixel its shift and the 785 nm excitation give on the device's axis (numpy reads the
// scenario file and places them): the broad-range spectrometer and the Raman one beside it,
// whose axis holds every line.
TEST_F(ZelLaserSceneTest, TheDefaultScenarioShowsItsRamanLinesWithTheLaserOn)
{
    const QString path = TestSupport::sourceDir() + "/resources/sim/default.json";
    QString error;
    ASSERT_TRUE(sdk->loadScenarioFile(path, &error)) << error.toStdString();
    const struct
    {
        int index;
        int pixels;
    } devices[] = { { 0, 2048 }, { 1, 1024 } };
    for (const auto &device : devices) {
        SCOPED_TRACE(device.index);
        open(device.index);
        const std::vector<double> placed = TestSupport::pythonNumbers(R"(
import json, sys, numpy as np
device = json.load(open(sys.argv[1]))["devices"][int(sys.argv[2])]
c = device["wavelengthPolynomial"]
n = device["pixelCount"]
laser = float(device["eeprom"]["16"].split("L:")[1])
print(n)
for line in device["ramanPeaks"]:
    nm = 1e7 / (1e7 / laser - line["shift"])
    roots = np.roots([c[2], c[1], c[0] - nm])
    inside = [r.real for r in roots if abs(r.imag) < 1e-12 and 0 <= r.real <= n - 1]
    print(line["shift"], inside[0] if inside else -1)
)",
                                                                     { path, QString::number(device.index) });
        ASSERT_GE(placed.size(), size_t(3));
        const int n = int(placed[0]);
        ASSERT_EQ(n, device.pixels);
        QStringList shifts;
        const std::vector<double> off = frame(device.index, n);
        laser(device.index, true);
        const std::vector<double> on = frame(device.index, n);
        laser(device.index, false);
        for (size_t k = 1; k + 1 < placed.size(); k += 2) {
            const double shift = placed[k];
            const double pixel = placed[k + 1];
            shifts << QString::number(shift);
            ASSERT_GE(pixel, 0.0) << "line " << shift << " lies outside the axis";
            // The difference peaks at the pixel nearest the analytic place: it stands above the
            // pixels two away (the lines are a pixel or two wide) and well above the noise of two
            // frames (σ 4 each).
            const size_t centre = size_t(std::lround(pixel));
            const auto lines = [&](size_t i) { return on[i] - off[i]; };
            EXPECT_GT(lines(centre), lines(centre - 2)) << "line " << shift;
            EXPECT_GT(lines(centre), lines(centre + 2)) << "line " << shift;
            EXPECT_GT(lines(centre), 300.0) << "line " << shift;
        }
        EXPECT_TRUE(shifts.contains("1001")) << shifts.join(',').toStdString();
    }
    // The Raman spectrometer's band begins just above the laser and spans the Raman range:
    // about 80 to 2,740 cm-1.
    std::vector<double> nm(1024);
    int err = 0;
    ASSERT_EQ(sdk->getWavelengths(1, &err, nm.data(), 1024), 1024);
    const double excitation = 1e7 / 785.0;
    EXPECT_LE(excitation - 1e7 / nm.front(), 100.0);
    EXPECT_GT(excitation - 1e7 / nm.front(), 0.0);
    EXPECT_GE(excitation - 1e7 / nm.back(), 2500.0);
}

TEST_F(ZelLaserSceneTest, MalformedLaserScenesAreRefusedWithAReason)
{
    const QString head = R"({"devices":[{"usb":0,"pixelCount":16,%1}]})";
    const QString line = R"({"shift":1001,"width":4,"countsPerMs":10})";
    struct Case
    {
        QString body;
        bool ok;
    };
    const Case cases[] = {
        { QString(R"("laserNm":785,"ramanPeaks":[%1])").arg(line), true },
        { QString(R"("laserNm":785,"fluorescence":%1)").arg(line), true },
        { QString(R"("laserNm":785,"fluorescence":[%1,%1])").arg(line), true },
        { R"("laserNm":785,"ramanPeaks":[])", true },
        { R"("laserNm":785)", true },
        { QString(R"("ramanPeaks":[%1])").arg(line), false },                          // no excitation
        { QString(R"("eeprom":{"16":"V:1.0"},"ramanPeaks":[%1])").arg(line), false },   // slot names none
        { QString(R"("eeprom":{"16":"L:50"},"ramanPeaks":[%1])").arg(line), false },    // not a laser
        { QString(R"("laserNm":"785","ramanPeaks":[%1])").arg(line), false },
        { QString(R"("laserNm":5000,"ramanPeaks":[%1])").arg(line), false },
        { R"("laserNm":785,"ramanPeaks":{"shift":1001})", false },
        { R"("laserNm":785,"ramanPeaks":[1001])", false },
        { R"("laserNm":785,"ramanPeaks":[{"width":4}])", false },
        { R"("laserNm":785,"ramanPeaks":[{"shift":"1001"}])", false },
        { R"("laserNm":785,"ramanPeaks":[{"shift":1001,"width":0}])", false },
        { R"("laserNm":785,"ramanPeaks":[{"shift":1001,"width":-2}])", false },
        { R"("laserNm":785,"ramanPeaks":[{"shift":1001,"countsPerMs":"lots"}])", false },
        { R"("laserNm":785,"ramanPeaks":[{"shift":12739}])", false },                  // beyond 1e7/785
        { R"("laserNm":785,"fluorescence":7)", false },
        { R"("laserNm":785,"fluorescence":{"shift":1200,"width":0})", false },
    };
    for (const Case &c : cases) {
        const QByteArray json = head.arg(c.body).toUtf8();
        QString why;
        EXPECT_EQ(sdk->loadScenario(json, &why), c.ok) << json.constData();
        EXPECT_EQ(why.isEmpty(), c.ok) << json.constData() << " " << why.toStdString();
    }
}

} // namespace
