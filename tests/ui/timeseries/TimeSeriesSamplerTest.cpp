// The channel sampling without any window: which pixel or pixels a channel reads, the extremes
// the intensity axis spans, the time extent and the clearing rules.
#include "ui/timeseries/TimeSeriesSampler.h"

#include <gtest/gtest.h>

#include <QMap>

#include <limits>

namespace {

// A spectrum whose values are known: wavelengths 500, 501, ..., 509 nm; raw = 100 + pixel,
// dark-subtracted = 10 * pixel, processed on its own axis 600.5, 601.5, ... with 1000 - pixel.
struct KnownSpectrum
{
    QVector<double> wavelengths, raw, dark, processedX, processed;
    // Counts requests per array. An array that is never requested gets no entry, so the size of
    // the map is also the number of distinct arrays fetched.
    QMap<TimeSeriesArray, int> fetches;

    KnownSpectrum()
    {
        for (int i = 0; i < 10; ++i) {
            wavelengths << 500.0 + i;
            raw << 100.0 + i;
            dark << 10.0 * i;
            processedX << 600.5 + i;
            processed << 1000.0 - i;
        }
    }
    // The returned function captures this object by pointer, so the spectrum must outlive every
    // call of it. Each call raises the counter before handing out the array, which lets a test
    // check afterwards what the sampler asked for.
    TimeSeriesSampler::ArrayFetch fetch()
    {
        return [this](TimeSeriesArray which) {
            ++fetches[which];
            switch (which) {
            case TimeSeriesArray::Wavelengths: return wavelengths;
            case TimeSeriesArray::RawSpectrum: return raw;
            case TimeSeriesArray::DarkSubtractedSpectrum: return dark;
            case TimeSeriesArray::ProcessedWavelengths: return processedX;
            case TimeSeriesArray::ProcessedSpectrum: return processed;
            }
            // Reached only by an enum value outside the five cases above; an empty array then
            // stands for no data.
            return QVector<double>();
        };
    }
};

// A fetch that hands out one fixed y value on the axis 500 .. 509.
TimeSeriesSampler::ArrayFetch flat(double value)
{
    // The value is captured by copy, so the returned function can safely outlive this call.
    return [value](TimeSeriesArray which) {
        if (which == TimeSeriesArray::Wavelengths || which == TimeSeriesArray::ProcessedWavelengths) {
            QVector<double> x;
            for (int i = 0; i < 10; ++i)
                x << 500.0 + i;
            return x;
        }
        // Every intensity array has the same ten equal entries, so a channel anywhere on the axis
        // reads this value whichever data type it was added with.
        return QVector<double>(10, value);
    };
}

} // namespace

TEST(TimeSeriesSampler, ValueOfAChannel)
{
    const KnownSpectrum s;
    struct Case
    {
        const char *what;
        double start, end;
        bool taken;
        double value;
    };
    // An end of 0 asks for a single pixel, the first whose wavelength is at or above the start:
    // 503.000001 passes over 503 and takes 504, raw value 104. Any other end asks for the mean of
    // the pixels with start <= wavelength < end: 502 to 504.5 covers 502, 503 and 504, so the mean
    // is 103. A range that covers no pixel gives no value, even when it lies inside the axis, as
    // 503.2 to 503.8 does.
    const Case cases[] = {
        {"exactly on a pixel takes it", 503.0, 0.0, true, 103.0},
        {"slightly above a pixel takes the next", 503.000001, 0.0, true, 104.0},
        {"below the first pixel takes the first", 10.0, 0.0, true, 100.0},
        {"the last pixel", 509.0, 0.0, true, 109.0},
        {"beyond the last pixel gives nothing", 509.5, 0.0, false, 0.0},
        {"a range is the mean over [start, end)", 502.0, 505.0, true, (102.0 + 103.0 + 104.0) / 3.0},
        {"a range ending between pixels", 502.0, 504.5, true, (102.0 + 103.0 + 104.0) / 3.0},
        {"a range with end equal to start", 503.0, 503.0, false, 0.0},
        {"a range between two pixels", 503.2, 503.8, false, 0.0},
        {"a range beyond the last pixel", 510.0, 520.0, false, 0.0},
        {"a range over every pixel", 400.0, 600.0, true, 104.5},
    };
    for (const Case &c : cases) {
        // No case expects -1, so a call that reports success without writing the value fails the
        // comparison below.
        double value = -1.0;
        EXPECT_EQ(TimeSeriesSampler::valueOf(s.wavelengths, s.raw, c.start, c.end, &value), c.taken) << c.what;
        // The output is compared only when a sample was taken; its content after a false return is
        // not part of what is checked.
        if (c.taken) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.what;
        }
    }
}

TEST(TimeSeriesSampler, AShortOrEmptySpectrumGivesNoSampleInsteadOfReadingPastIt)
{
    // Four wavelengths but only two intensities. 502 is found at index 2, which has no intensity,
    // so nothing is taken, while 501 at index 1 still reads 2.
    const QVector<double> x {500, 501, 502, 503};
    const QVector<double> y {1, 2};
    double value = 0.0;
    EXPECT_FALSE(TimeSeriesSampler::valueOf(x, y, 502.0, 0.0, &value));
    EXPECT_TRUE(TimeSeriesSampler::valueOf(x, y, 501.0, 0.0, &value));
    EXPECT_EQ(value, 2.0);
    // The range covers all four wavelengths, but only the two existing intensities enter the sum
    // and the divisor: (1 + 2) / 2 = 1.5.
    EXPECT_TRUE(TimeSeriesSampler::valueOf(x, y, 500.0, 510.0, &value));
    EXPECT_EQ(value, 1.5);
    EXPECT_FALSE(TimeSeriesSampler::valueOf({}, {}, 500.0, 0.0, &value));
    EXPECT_FALSE(TimeSeriesSampler::valueOf({}, {}, 500.0, 510.0, &value));
}

TEST(TimeSeriesSampler, LabelsUseSixSignificantDigits)
{
    // The first argument chooses between the single form and the range form; in the single form
    // the end wavelength does not appear in the label.
    EXPECT_EQ(TimeSeriesSampler::channelLabel(false, 532.15, 0, QString::fromUtf8("处理后数据")),
              QString::fromUtf8("532.15nm 处理后数据"));
    EXPECT_EQ(TimeSeriesSampler::channelLabel(true, 500, 510, QString::fromUtf8("原始数据")),
              QString::fromUtf8("500 - 510nm 原始数据"));
    // Six significant digits count from the first non-zero digit, not from the decimal point:
    // 1234.5678 is rounded to 1234.57, and 0.5 gets no trailing zeros.
    EXPECT_EQ(TimeSeriesSampler::channelLabel(false, 1234.5678, 0, "x"), QString("1234.57nm x"));
    EXPECT_EQ(TimeSeriesSampler::channelLabel(false, 0.5, 0, "x"), QString("0.5nm x"));
}

TEST(TimeSeriesSampler, EachDataTypeReadsItsOwnArraysAndEachArrayIsFetchedAtMostOnce)
{
    KnownSpectrum s;
    TimeSeriesSampler sampler;
    sampler.addChannel("raw", 503.0, 0.0, TimeSeriesRawData);
    sampler.addChannel("dark", 503.0, 0.0, TimeSeriesDarkSubtractedData);
    sampler.addChannel("processed", 603.0, 0.0, TimeSeriesProcessedData);
    sampler.addChannel("other", 603.0, 0.0, 7); // any other value reads processed data
    // Shares its two arrays with the first channel, so it also tests that one sample call reuses
    // what it has fetched. The pixels 500 and 501 give (100 + 101) / 2 = 100.5.
    sampler.addChannel("raw range", 500.0, 502.0, TimeSeriesRawData);
    const QVector<bool> taken = sampler.sample(s.fetch(), 1700000000123);
    EXPECT_EQ(taken, QVector<bool>(5, true));
    EXPECT_EQ(sampler.channels[0].values, QVector<double>{103.0});
    EXPECT_EQ(sampler.channels[1].values, QVector<double>{30.0});
    EXPECT_EQ(sampler.channels[2].values, QVector<double>{997.0}); // 603.5 is the first >= 603
    EXPECT_EQ(sampler.channels[3].values, QVector<double>{997.0});
    EXPECT_EQ(sampler.channels[4].values, QVector<double>{100.5});
    for (auto it = s.fetches.cbegin(); it != s.fetches.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << int(it.key());
    // The loop above sees only arrays that were requested; the size shows that all five were, so
    // together they prove exactly one fetch of each.
    EXPECT_EQ(s.fetches.size(), 5);
    for (const TimeSeriesChannel &c : sampler.channels) {
        EXPECT_EQ(c.timesMs, QVector<qint64>{1700000000123});
        // Keys are the same instants as timesMs, but in seconds with the milliseconds as the
        // fraction.
        EXPECT_EQ(c.keys, QVector<double>{1700000000.123});
    }

    // Raw channels alone never fetch the processed arrays.
    KnownSpectrum only;
    TimeSeriesSampler rawOnly;
    rawOnly.addChannel("raw", 503.0, 0.0, TimeSeriesRawData);
    rawOnly.sample(only.fetch(), 1);
    // QMap returns its keys in ascending order, so the expected list has to follow the order of
    // the enum values, not the order of the fetches.
    EXPECT_EQ(only.fetches.keys(), (QList<TimeSeriesArray>{TimeSeriesArray::Wavelengths, TimeSeriesArray::RawSpectrum}));
}

TEST(TimeSeriesSampler, AChannelWithoutASampleIsSkippedWhileTheOthersAreTaken)
{
    KnownSpectrum s;
    TimeSeriesSampler sampler;
    sampler.addChannel("a", 501.0, 0.0, TimeSeriesRawData);
    sampler.addChannel("beyond", 700.0, 0.0, TimeSeriesRawData);
    sampler.addChannel("b", 502.0, 0.0, TimeSeriesRawData);
    // The flags follow the order of the channels. 700 nm lies beyond the last pixel at 509, so the
    // middle channel yields nothing and must not stop the one after it.
    EXPECT_EQ(sampler.sample(s.fetch(), 1000), (QVector<bool>{true, false, true}));
    EXPECT_EQ(sampler.channels[1].values.size(), 0);
    // A skipped channel gets no time either, which keeps its times and values the same length.
    EXPECT_EQ(sampler.channels[1].timesMs.size(), 0);
    EXPECT_EQ(sampler.channels[0].values.size(), 1);
    EXPECT_EQ(sampler.channels[2].values.size(), 1);
}

TEST(TimeSeriesSampler, TheIntensityRangeFollowsTheExtremes)
{
    struct Case
    {
        const char *what;
        QVector<double> samples;
        double lo, hi;
    };
    // margin = (max - min + 1) / 8 with max starting at 0 and min at 99999.
    const Case cases[] = {
        {"first sample 1000", {1000}, 999.875, 1000.125},
        {"first sample 120000 leaves the minimum at 99999", {120000}, 97498.75, 122500.25},
        {"all negative keeps the maximum at 0", {-50, -20}, -50 - 51 * 0.125, 0 + 51 * 0.125},
        {"two samples", {1000, 3000}, 1000 - 2001 * 0.125, 3000 + 2001 * 0.125},
    };
    // Worked through for the sample 120000: the minimum stays at 99999, the margin is (120000 -
    // 99999 + 1) / 8 = 2500.25, and the range runs from 97498.75 to 122500.25. The + 1 keeps the
    // range from collapsing when both extremes are equal, as with the single sample 1000, where
    // the margin is 0.125.
    for (const Case &c : cases) {
        TimeSeriesSampler sampler;
        sampler.addChannel("a", 500.0, 0.0, TimeSeriesRawData);
        qint64 ms = 0;
        // The time advances by one second per sample, so no two samples of a channel share an
        // instant.
        for (double v : c.samples)
            sampler.sample(flat(v), ms += 1000);
        double lo = 0, hi = 0;
        sampler.intensityRange(&lo, &hi);
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.what;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.what;
    }
}

TEST(TimeSeriesSampler, RemovingAndClearingRestartTheExtremesButClearingSamplesKeepsThem)
{
    TimeSeriesSampler sampler;
    sampler.addChannel("a", 500.0, 0.0, TimeSeriesRawData);
    sampler.addChannel("b", 501.0, 0.0, TimeSeriesRawData);
    sampler.sample(flat(5000), 1000);
    sampler.recordTemperature(1000, 25.0f);

    // Only the samples and temperatures go. The channels and the extremes stay, so the next run
    // starts with an intensity range that still covers 5000.
    sampler.clearSamples();
    EXPECT_EQ(sampler.valueMax, 5000.0);
    EXPECT_EQ(sampler.valueMin, 5000.0);
    EXPECT_EQ(sampler.channels.size(), 2);
    EXPECT_TRUE(sampler.temperatures.isEmpty());
    for (const TimeSeriesChannel &c : sampler.channels) {
        EXPECT_TRUE(c.values.isEmpty());
        EXPECT_TRUE(c.keys.isEmpty());
        EXPECT_TRUE(c.timesMs.isEmpty());
        EXPECT_GE(c.values.capacity(), 1); // the buffers stay for the next run
    }

    sampler.sample(flat(7000), 2000);
    sampler.recordTemperature(2000, 26.0f);
    EXPECT_EQ(sampler.removeChannel("a"), 0);
    // Removing one channel restarts the extremes for all, although b still holds its sample of
    // 7000. The minimum restarts at the largest double so that the next sample replaces it, as 10
    // does further down.
    EXPECT_EQ(sampler.valueMin, std::numeric_limits<double>::max());
    EXPECT_EQ(sampler.valueMax, 0.0);
    EXPECT_EQ(sampler.temperatures.size(), 1); // a channel remains
    // An unknown name gives -1 and leaves the remaining channel in place.
    EXPECT_EQ(sampler.removeChannel("none"), -1);
    // With a gone, b is the first channel, so the result is 0 again. It is also the last one, and
    // only its removal empties the temperatures.
    EXPECT_EQ(sampler.removeChannel("b"), 0);
    EXPECT_TRUE(sampler.temperatures.isEmpty());

    sampler.addChannel("c", 500.0, 0.0, TimeSeriesRawData);
    sampler.sample(flat(10), 3000);
    EXPECT_EQ(sampler.valueMin, 10.0);
    sampler.recordTemperature(3000, 1.0f);
    sampler.clearChannels();
    EXPECT_TRUE(sampler.channels.isEmpty());
    EXPECT_TRUE(sampler.temperatures.isEmpty());
    EXPECT_EQ(sampler.valueMin, std::numeric_limits<double>::max());
    EXPECT_EQ(sampler.valueMax, 0.0);
}

TEST(TimeSeriesSampler, TimeExtentSpansTheChannelsHoldingSamples)
{
    TimeSeriesSampler sampler;
    double lo = 1, hi = 1;
    sampler.timeExtent(&lo, &hi);
    // Without any sample the result is an inverted pair, the largest double as the low end and 0
    // as the high end, so a caller must not take it for a usable extent.
    EXPECT_EQ(lo, 1.7976931348623157e308);
    EXPECT_EQ(hi, 0.0);

    sampler.addChannel("a", 500.0, 0.0, TimeSeriesRawData);
    sampler.addChannel("late", 505.0, 0.0, TimeSeriesRawData);
    // 900 nm lies beyond the axis, so this channel stays empty through both sample calls and must
    // not affect the extent.
    sampler.addChannel("never", 900.0, 0.0, TimeSeriesRawData);
    sampler.sample(flat(1), 10000);
    sampler.channels[1].timesMs.clear(); // a channel without times does not count
    sampler.channels[1].keys.clear();
    sampler.channels[1].values.clear();
    sampler.sample(flat(1), 25500);
    sampler.timeExtent(&lo, &hi);
    // The extent is in seconds. The low end can come only from channel a, because the other one
    // lost its first time and holds just 25.5.
    EXPECT_EQ(lo, 10.0);
    EXPECT_EQ(hi, 25.5);
}
