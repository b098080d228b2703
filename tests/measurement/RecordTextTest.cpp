// The record's texts written into kept strings: the same text as Qt's own formatting, for
// numbers across the ranges a record meets, the ties where two roundings could part, and the
// values Qt is left to write (zeros, infinities, NaN); and the local time of a moment.
#include "measurement/RecordText.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <limits>
#include <random>

TEST(RecordTextTest, NumbersReadAsQtWritesThemWithSixDigits)
{
    const double cases[] = {1.0, -1.0, 0.5, 2.0, 65535.0, 65536.0, 123456.0, 999999.0, 999999.5, 1000000.0,
                            1234565.0, 1234575.0, 12345650.0, 0.1234565, 1.234565, 0.0001, 0.00001, 1e-5,
                            1.5e-7, 3.0e21, -4.25e-300, 5e-324, std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(), 0.1, 0.3, 2.5, 100000.5, 1e100,
                            0.0, -0.0, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // One string over all of them: a longer text after a shorter one and back.
    QString text;
    for (double v : cases) {
        writeRecordNumber(text, v);
        EXPECT_EQ(text, QString::number(v, 'g', 6)) << v;
    }
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int k = 0; k < 20000; ++k) {
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        writeRecordNumber(text, v);
        ASSERT_EQ(text, QString::number(v, 'g', 6)) << v;
    }
    // Whole counts and halves, where exact ties live.
    for (int k = 0; k < 20000; ++k) {
        const double v = std::floor(mantissa(random) * 1e7) / 2.0;
        writeRecordNumber(text, v);
        ASSERT_EQ(text, QString::number(v, 'g', 6)) << v;
    }
}

TEST(RecordTextTest, IntegersAndTimesReadAsQtWritesThem)
{
    QString text;
    for (long long v : {0LL, 7LL, -7LL, 2048LL, 4096LL, 123456789012LL, -9223372036854775807LL - 1}) {
        writeRecordInteger(text, v);
        EXPECT_EQ(text, QString::number(v)) << v;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (qint64 ms : {now, now - 999, qint64(0), qint64(-1), qint64(-86400001), qint64(951782400000),
                      qint64(2147483647000), qint64(4102444800123), qint64(1719792000000)}) {
        writeRecordTime(text, ms);
        EXPECT_EQ(text, QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd hh:mm:ss")) << ms;
    }
}
