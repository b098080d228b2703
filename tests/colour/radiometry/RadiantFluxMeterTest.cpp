// The flux the flux panel shows: the spectrum's flux, or nothing for a spectrum that cannot be
// splined or gives no finite number.
#include "colour/radiometry/RadiantFluxMeter.h"

#include <gtest/gtest.h>

#include <limits>

TEST(RadiantFluxMeter, AConstantOverTheWholeRangeAndTheRefusals)
{
    RadiantFluxMeter meter;
    // 1 W per nm over 300 … 900 nm: every 1 nm sample of 360 … 830 nm counts once.
    QVector<double> x, y;
    for (int nm = 300; nm <= 900; ++nm) {
        x << nm;
        y << 1.0;
    }
    RadiantFlux flux;
    ASSERT_TRUE(meter.measure(x, y, &flux));
    EXPECT_NEAR(flux.radiant, 471.0, 1e-9);
    EXPECT_EQ(flux.luminous, computeRadiantFlux(std::vector<double>(x.begin(), x.end()),
                                                std::vector<double>(y.begin(), y.end())).luminous);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *what;
        QVector<double> x, y;
    };
    const Case cases[] = {
        {"repeated", {400, 500, 500, 600}, {1, 2, 3, 4}},
        {"descending", {600, 500, 400}, {1, 2, 3}},
        {"one point", {500}, {1}},
        {"empty", {}, {}},
        {"lengths differ", {400, 500, 600}, {1, 2}},
        {"not a number", {400, 500, 600}, {1, nan, 3}},
        {"infinite", {400, 500, 600}, {1, inf, 3}},
    };
    for (const Case &c : cases) {
        RadiantFlux untouched{-1.0, -2.0};
        EXPECT_FALSE(meter.measure(c.x, c.y, &untouched)) << c.what;
        EXPECT_EQ(untouched.radiant, -1.0) << c.what;
        EXPECT_EQ(untouched.luminous, -2.0) << c.what;
    }
}
