// The MIC scan reader on its own: labels, groups and points as a handler sees
// them, the notices that stop an import, and lines of any length.
#include "fileformats/MicScanReader.h"

#include <QBuffer>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Turns each callback into one line of text, so a test compares content and order with a single
// list. A dash stands for a laser label that was not set when the callback came.
struct Recorder : MicScanReader::Handler
{
    QStringList events;
    void group(const MicScanReader::Labels &labels, MicScanReader::Axis axis, const QVector<double> &x, int row,
               int column) override
    {
        QStringList xs;
        for (double v : x)
            xs << QString::number(v);
        events << QStringLiteral("group %1 %2,%3 [%4] len=%5")
                      .arg(axis == MicScanReader::Axis::Wavelength ? "wl" : "raman")
                      .arg(row)
                      .arg(column)
                      .arg(xs.join(' '))
                      .arg(labels.hasLaserLength ? QString::fromUtf8(labels.laserLength) : "-");
    }
    void point(const MicScanReader::Labels &labels, int row, int column, QVector<double> &y) override
    {
        QStringList ys;
        for (double v : y)
            ys << QString::number(v);
        events << QStringLiteral("point %1,%2 [%3] level=%4")
                      .arg(row)
                      .arg(column)
                      .arg(ys.join(' '))
                      .arg(labels.hasLaserLevel ? QString::fromUtf8(labels.laserLevel) : "-");
    }
};

// Gives the reader's notice, or nullptr when it ran to the end. QBuffer works on a non-const byte
// array, hence the local copy, which has to outlive the read.
const char *read(const QByteArray &text, Recorder *recorder)
{
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return MicScanReader::read(buffer, *recorder);
}

} // namespace

TEST(MicScanReader, GroupsAndPointsInFileOrder)
{
    // With two columns the positions run 1,1 then 1,2 then 2,1. The line "short,1" has one value
    // for an axis of two: it gives no event and takes no position, so 5 and 6 land on 2,1. The
    // laser level stands between two points and so shows from the second one on.
    Recorder r;
    const QByteArray text = "##LASERLENGTH:785\r\n##ROW:2\n##COLUMN:2\n##X_AXIS:WAVELENGTH\n##BEGIN\n"
                            "x,500,,501\n"
                            "p,1,2\n##LASERLEVEL:300\np,3,4\nshort,1\np,5,6\np, +7 ,8e0";
    EXPECT_EQ(read(text, &r), nullptr);
    EXPECT_EQ(r.events, (QStringList{"group wl 0,0 [500 501] len=785", "point 1,1 [1 2] level=-",
                                     "point 1,2 [3 4] level=300", "point 2,1 [5 6] level=300",
                                     "point 2,2 [7 8] level=300"}));
}

TEST(MicScanReader, ABeginBeforeItsLabelsStopsWithTheNotice)
{
    struct Case
    {
        const char *text;
        const char *notice;
    };
    // Each case drops one of the three labels, and "##COLUMN:x" counts as a missing column because
    // it holds no number. The last two also show that the case of BEGIN does not matter.
    const Case cases[] = {
        {"##ROW:2\n##COLUMN:1\n##BEGIN\na,1,2\n", MicScanReader::MissingAxis},
        {"##ROW:2\n##X_AXIS:RAMAN\n##BEGIN\na,1,2\n", MicScanReader::MissingColumn},
        {"##COLUMN:1\n##X_AXIS:RAMAN\n##begin\na,1,2\n", MicScanReader::MissingRow},
        {"##COLUMN:x\n##ROW:1\n##X_AXIS:RAMAN\n##Begin\na,1,2\n", MicScanReader::MissingColumn},
    };
    for (const Case &c : cases) {
        Recorder r;
        EXPECT_EQ(read(c.text, &r), c.notice) << c.text;
        EXPECT_TRUE(r.events.isEmpty()) << c.text;
    }
    // Points before any group, and a begin with no line after it, give nothing.
    Recorder r;
    EXPECT_EQ(read("p,1,2\n##BEGIN\n", &r), nullptr);
    EXPECT_TRUE(r.events.isEmpty());
}

TEST(MicScanReader, LinesLongerThanAReadBlock)
{
    // Each line is larger than the 1 MiB block, so every one is joined from pieces.
    QByteArray x = "x";
    // The x line comes to 1,288,891 bytes, more than 1 MiB. Each y line carries 200000 values as
    // well, so its length matches the axis.
    QByteArray y = "y";
    for (int i = 0; i < 200000; ++i) {
        x += ',' + QByteArray::number(i);
        y += ",1";
    }
    Recorder r;
    EXPECT_EQ(read("##ROW:1\n##COLUMN:1\n##X_AXIS:RAMAN\n##BEGIN\n" + x + "\n" + y + "\n" + y, &r), nullptr);
    // An assert, because the lines below index the list. ROW is 1, yet the second point arrives as
    // 2,1: the announced row count does not cut off points.
    ASSERT_EQ(r.events.size(), 3);
    EXPECT_TRUE(r.events[0].startsWith("group raman 0,0 [0 1 2 "));
    EXPECT_TRUE(r.events[1].startsWith("point 1,1 [1 1 "));
    EXPECT_TRUE(r.events[2].startsWith("point 2,1 [1 1 "));
}
