// The dark spectrum kept between runs: what is written reads back, and a file a hand or a fault has
// put a non-number into is no dark at all.
#include "fileformats/DarkSpectrumText.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DarkSpectrumTextTest, WhatIsRenderedReadsBackToSixDigits)
{
    const QVector<double> wavelengths{400.0, 400.5, 401.25};
    const QVector<double> counts{1000.0, 1234.5678, 0.0};
    QVector<double> readWavelengths;
    const QVector<double> read =
        DarkSpectrumText::parseIntensities(DarkSpectrumText::render(wavelengths, counts), &readWavelengths);
    EXPECT_EQ(readWavelengths, wavelengths);
    EXPECT_EQ(read, (QVector<double>{1000.0, 1234.57, 0.0}));
}

TEST(DarkSpectrumTextTest, AFileHoldingANonFiniteValueGivesNoDark)
{
    const char *const texts[] = {"400,10\n401,nan\n402,12\n", "400,10\n401,inf\n", "400,-inf\n401,11\n",
                                 "nan,10\n401,11\n"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        QVector<double> wavelengths{1.0};
        EXPECT_TRUE(DarkSpectrumText::parseIntensities(QByteArray(text), &wavelengths).isEmpty());
        EXPECT_EQ(wavelengths, QVector<double>{1.0});
    }
}

TEST(DarkSpectrumTextTest, LinesWithoutACommaAreSkippedAndTabsAreBlanks)
{
    const QVector<double> read = DarkSpectrumText::parseIntensities("header\n400,\t7\n\n401, 8 \n");
    EXPECT_EQ(read, (QVector<double>{7.0, 8.0}));
}
