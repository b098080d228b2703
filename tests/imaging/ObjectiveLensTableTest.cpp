#include "imaging/camera/ObjectiveLensTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(ObjectiveLensTable, MissingFileGivesSixZeroRowsAndIsCreated)
{
    const QString path = TestSupport::makeTempDir("lens") + "/ObjectiveLensData.csv";
    ObjectiveLensTable table(path);
    ASSERT_TRUE(table.load());
    EXPECT_TRUE(QFileInfo(path).isFile());
    ASSERT_EQ(table.rows().size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(table.rows()[i].index, i);
        EXPECT_EQ(table.rows()[i].lengthMm, 0);
        EXPECT_EQ(table.rows()[i].widthMm, 0);
    }
    // The worked example: the 20X row confirmed with 0.5 x 0.375.
    ASSERT_TRUE(table.setRow(1, 0.5, 0.375));
    ASSERT_TRUE(table.save());
    EXPECT_EQ(readAll(path), QByteArray("0,0,0\n1,0.5,0.375\n2,0,0\n3,0,0\n4,0,0\n5,0,0\n"));
}

TEST(ObjectiveLensTable, ReadRulesTable)
{
    struct Case
    {
        const char *text;
        QVector<ObjectiveLensRecord> rows;
    };
    const Case cases[] = {
        // Two fields after a valid line: a copy of the previous row.
        {"1,0.4,0.3\n7,0.5\n", {{1, 0.4, 0.3}, {1, 0.4, 0.3}}},
        // Before any valid line: zeros.
        {"x\n2, 0.25 ,0.5\r\n", {{0, 0, 0}, {2, 0.25, 0.5}}},
        // Four fields count as another field count; no final newline is fine.
        {"3,1,2,4\n4,1.5,2.5", {{0, 0, 0}, {4, 1.5, 2.5}}},
        // Numbers that are no field of view read as 0.
        {"0,nan,inf\n", {{0, 0, 0}}},
        // An empty line in the middle is a line of one field.
        {"0,1,2\n\n", {{0, 1, 2}, {0, 1, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QVector<ObjectiveLensRecord> rows = ObjectiveLensTable::parse(QString::fromUtf8(c.text));
        ASSERT_EQ(rows.size(), c.rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].index, c.rows[i].index);
            EXPECT_DOUBLE_EQ(rows[i].lengthMm, c.rows[i].lengthMm);
            EXPECT_DOUBLE_EQ(rows[i].widthMm, c.rows[i].widthMm);
        }
    }
}

TEST(ObjectiveLensTable, RewriteWithShorterNumbersLeavesNothingOld)
{
    const QString path = TestSupport::makeTempDir("lens") + "/ObjectiveLensData.csv";
    writeAll(path, "0,12.3456,78.9012\n1,0.123456,0.654321\n");
    ObjectiveLensTable table(path);
    ASSERT_TRUE(table.load());
    ASSERT_EQ(table.rows().size(), 2);
    EXPECT_FALSE(table.setRow(2, 1, 1));
    table.setRow(0, 1, 2);
    table.setRow(1, 0.45, 0.3375);
    ASSERT_TRUE(table.save());
    EXPECT_EQ(readAll(path), QByteArray("0,1,2\n1,0.45,0.3375\n"));
}

TEST(ObjectiveLensTable, UnreadableOrUnwritableFileIsReported)
{
    // A folder in its place: not loaded (rows unchanged), not saved.
    const QString dir = TestSupport::makeTempDir("lens");
    ObjectiveLensTable table(dir);
    EXPECT_FALSE(table.load());
    EXPECT_TRUE(table.rows().isEmpty());
    EXPECT_FALSE(table.save());
    // A missing folder cannot take the file.
    ObjectiveLensTable missing(dir + "/no/ObjectiveLensData.csv");
    EXPECT_FALSE(missing.load());
}
