// The block line reader: line ends, a last line without one, and lines across the blocks.
#include "fileformats/LineBlocks.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

namespace {

QList<QByteArray> linesOf(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    LineBlocks lines(buffer);
    QList<QByteArray> out;
    const char *begin = nullptr;
    const char *end = nullptr;
    while (lines.next(begin, end))
        out << QByteArray(begin, int(end - begin));
    return out;
}

TEST(LineBlocksTest, LinesWithoutTheirEnds)
{
    const struct { const char *name; QByteArray bytes; QList<QByteArray> lines; } cases[] = {
        {"empty", "", {}},
        {"LF", "400,5\n410,6\n", {"400,5", "410,6"}},
        {"CR LF", "400,5\r\n410,6\r\n", {"400,5", "410,6"}},
        {"no end on the last line", "400,5\n410,6", {"400,5", "410,6"}},
        {"empty lines kept", "a\n\n\nb\n", {"a", "", "", "b"}},
        {"a lone CR stays inside", "a\rb\n", {"a\rb"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(linesOf(c.bytes), c.lines) << c.name;
}

// Blocks are at least 4 KiB and at most 1 MiB: lines that cross a block edge or are longer
// than a block come whole.
TEST(LineBlocksTest, LinesAcrossBlocks)
{
    for (const int length : {4095, 4096, 4097, 10000, (1 << 20) + 3}) {
        QByteArray bytes;
        QList<QByteArray> expected;
        for (int i = 0; i < 5; ++i) {
            const QByteArray line(length + i, char('a' + i));
            expected << line;
            bytes += line + (i % 2 ? "\r\n" : "\n");
        }
        EXPECT_EQ(linesOf(bytes), expected) << length;
    }
}

} // namespace
