// The light calibration's pieces without a window: the standard spectrum's line rule, the
// response factor of every pixel, and the dark model read back from "newdark.txt".
#include "acquisition/DarkCalibrationFile.h"
#include "calibration/LightCalibration.h"
#include "RadiometryTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <limits>

TEST(LightCalibrationTest, StandardLines)
{
    // A line counts when it splits into exactly two parts, even if a part is no number: such a
    // part becomes 0, which is why the heading "wavelength value" adds the point (0, 0). Two
    // spaces in a row leave an empty part between them and make three.
    const struct {
        const char *line;
        bool used;
        double x;
        double y;
    } cases[] = {
        {"500,1", true, 500, 1},
        {"500 1", true, 500, 1},
        {"500\t1", true, 500, 1},
        {"500, 1", true, 0, 1},     // split at the space: "500," is no number
        {"500  1", false, 0, 0},    // three parts
        {"wavelength value", true, 0, 0},
        {"500,1\r\n", true, 500, 1},
        {"612.5 0.25\r\n", true, 612.5, 0.25},
        {"500,1,2", false, 0, 0},
        {"500", false, 0, 0},
        {"", false, 0, 0},
        {"1e3,-2.5e-1\n", true, 1000, -0.25},
    };
    for (const auto &c : cases) {
        // The vectors start with one value each, so a used line must append a second one and a
        // skipped line must leave the size at 1.
        QVector<double> x{7.0}, y{8.0};
        parseStandardLine(QString::fromUtf8(c.line), x, y);
        ASSERT_EQ(x.size(), c.used ? 2 : 1) << c.line;
        ASSERT_EQ(y.size(), x.size()) << c.line;
        if (c.used) {
            EXPECT_EQ(x[1], c.x) << c.line;
            EXPECT_EQ(y[1], c.y) << c.line;
        }
    }
}

TEST(LightCalibrationTest, ResponseOfEveryPixel)
{
    // The factor is the standard value at the lower end of the interval divided by the bright
    // value, without interpolation. At 450 with bright 4 that is 10 / 4 = 2.5, where a straight
    // line between the points would give 15 / 4 = 3.75.
    const QVector<double> stdX{400, 500, 600, 700};
    const QVector<double> stdY{10, 20, 30, 40};
    // NaN compares false with every number, so a test for "bright <= 0" alone would let it
    // through; the pixel has to keep 1.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *name;
        double wavelength;
        double bright;
        double factor;
    } cases[] = {
        {"strictly inside: the lower end's value", 450, 4, 10.0 / 4},
        {"inside the last interval", 699.9, 8, 30.0 / 8},
        {"on a standard wavelength: that point", 500, 4, 20.0 / 4},
        {"on the first standard wavelength", 400, 5, 10.0 / 5},
        {"on the last standard wavelength", 700, 8, 40.0 / 8},
        {"below the standard", 399.9, 4, 1},
        {"above the standard", 700.1, 4, 1},
        {"bright 0", 450, 0, 1},
        {"bright negative", 450, -3, 1},
        {"bright not a number", 450, nan, 1},
    };
    for (const auto &c : cases) {
        const QVector<double> f = pixelResponseFactors({c.wavelength}, {c.bright}, stdX, stdY, 1);
        ASSERT_EQ(f.size(), 1) << c.name;
        EXPECT_DOUBLE_EQ(f[0], c.factor) << c.name;
    }

    // A zero standard value would null the pixel: it keeps 1.
    EXPECT_EQ(pixelResponseFactors({450}, {4}, stdX, {0, 20, 30, 40}, 1), QVector<double>{1.0});
    // Pixels past the wavelengths or the bright spectrum keep 1; no device, no factors.
    EXPECT_EQ(pixelResponseFactors({450, 550}, {5}, stdX, stdY, 3), QVector<double>({2.0, 1.0, 1.0}));
    // A negative count has to be answered before it is used as a size, because a QVector cannot
    // have one.
    EXPECT_TRUE(pixelResponseFactors({450}, {5}, stdX, stdY, -2).isEmpty());
}

TEST(LightCalibrationTest, AStandardOnThePixelGridGivesItsRatioEverywhere)
{
    QVector<double> pixels, bright, values;
    for (int i = 0; i < 64; ++i) {
        pixels << 350.0 + 0.731 * i;
        bright << 1000.0 + 13.0 * i;
        values << 500.0 + 7.0 * i * i;
    }
    // The same vector serves as pixels and as standard wavelengths, so each lookup hits a point
    // exactly. Pixel 10 gives 1200 / 1130, and the last pixel must be found although no interval
    // begins there.
    const QVector<double> f = pixelResponseFactors(pixels, bright, pixels, values, 64);
    ASSERT_EQ(f.size(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_DOUBLE_EQ(f[i], values[i] / bright[i]) << "pixel " << i; // the last pixel too
}

TEST(LightCalibrationTest, DarkModelReadBack)
{
    const QString dir = TestSupport::makeTempDir("darkmodel");
    const QString path = dir + "/newdark.txt";
    DarkModel model;
    // This has to come before the first writeFile, while the new directory holds no such file.
    EXPECT_EQ(readDarkModel(path, &model), DarkModelRead::Missing);

    // Three values a line, and four after an earlier light calibration: the fourth is dropped.
    ASSERT_TRUE(LampModel::writeFile(path, "3\n0.5 100 0.99\n0.25 101 0.98 1.5\n0.125 102 0.97"));
    // The first line is the count of pixels, and each line after it gives slope, offset and R² in
    // that order.
    ASSERT_EQ(readDarkModel(path, &model), DarkModelRead::Read);
    EXPECT_EQ(model.pixelCount, 3);
    EXPECT_EQ(model.slope, QVector<double>({0.5, 0.25, 0.125}));
    EXPECT_EQ(model.offset, QVector<double>({100, 101, 102}));
    EXPECT_EQ(model.rSquared, QVector<double>({0.99, 0.98, 0.97}));

    const struct {
        const char *name;
        QByteArray text;
    } incomplete[] = {
        {"more lines than the count", "2\n1 2 3\n1 2 3\n1 2 3"},
        {"fewer lines than the count", "4\n1 2 3\n1 2 3"},
        {"no count", "x\n1 2 3"},
    };
    for (const auto &c : incomplete) {
        ASSERT_TRUE(LampModel::writeFile(path, c.text));
        EXPECT_EQ(readDarkModel(path, &model), DarkModelRead::Incomplete) << c.name;
        // The model still held the 3 pixels of the good read when the first bad file was read, so
        // the 0 shows that an incomplete file also clears what was there.
        EXPECT_EQ(model.pixelCount, 0) << c.name;
    }
}
