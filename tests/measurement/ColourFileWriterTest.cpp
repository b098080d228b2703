// The colour files without a window: where a result goes for each collection state and layout,
// and the files written read back against hand-written text.
#include "measurement/ColourFileWriter.h"
#include "TestSupport.h"
#include "app/WorkbenchCodes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

// Checks the two steps that turn colour results into files: ColourFileWriter::place derives a path
// and a mode from the collection state, and ColourFileWriter::write puts one result map there,
// mode 1 appending a row and mode 0 replacing the file. Placing runs through a table of cases,
// while the write tests compare the whole file with literal text. That text is read by readText,
// which answers "<missing>" for a file it cannot open, so an absent file is not mistaken for an
// empty one.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

QVariantMap someResults()
{
    // QVariantMap iterates in key order, so the leading digits fix the column order: "1:" comes
    // before "3:".
    QVariantMap results;
    results["1:测量标准："] = QVariantList{QString("CIE 1931")};
    results["3:XYZ"] = QVariantList{1.0, 2.0, 3.0};
    return results;
}

// The fields down to `base` feed the ColourFileState; `path`, `mode` and `baseAsked` are what the
// test expects back.
struct PlaceCase
{
    const char *name;
    int collectState;
    QString periodPath;
    // An int and not a flag, because it comes back as the mode: the case "periodic layout kept"
    // puts 2 in and expects 2.
    int periodSingleFile;
    bool autoSaving;
    bool singleFile;
    int counter;
    QString base;
    QString path;   // expected; empty: no file
    int mode;
    bool baseAsked; // the base path is asked for only when it names the file
};

TEST(ColourFileWriterTest, PlaceFollowsTheCollectionStateAndLayout)
{
    // Separate periodic files carry day and time from this start: 1 May, 10:02:03 becomes
    // "-01-10-02-03" before "-color".
    const QDateTime start(QDate(2024, 5, 1), QTime(10, 2, 3));
    // Periodic collection wins over auto saving: without a period file it yields no path even with
    // `autoSaving` set. Numbered files use the counter less one, so 3 gives "_color_2". The folder
    // "/d.csv" checks that a suffix is looked for in the file name only.
    const QList<PlaceCase> cases = {
        {"periodic one file", COLLECT_PERIODIC, "/d/period.csv", 1, false, false, 0, "/f/run.csv",
         "/d/period-color.csv", 1, false},
        {"periodic layout kept", COLLECT_PERIODIC, "/d/period.csv", 2, true, true, 0, "/f/run.csv",
         "/d/period-color.csv", 2, false},
        {"periodic separate", COLLECT_PERIODIC, "/d/period.csv", 0, false, false, 0, "/f/run.csv",
         "/d/period-01-10-02-03-color.csv", 0, false},
        {"periodic without suffix", COLLECT_PERIODIC, "/d.csv/period", 1, false, false, 0, "",
         "/d.csv/period-color.csv", 1, false},
        {"periodic without file", COLLECT_PERIODIC, "", 1, true, true, 3, "/f/run.csv", "", 0, false},
        {"saving one file", COLLECT_CONTINUOUS, "/d/period.csv", 1, true, true, 5, "/f/2024-05-01-10-02-03.csv",
         "/f/2024-05-01-10-02-03_color.csv", 1, true},
        {"saving numbered", COLLECT_IDLE, "", 0, true, false, 3, "/f/2024-05-01-10-02-03.csv",
         "/f/2024-05-01-10-02-03_color_2.csv", 0, true},
        {"saving without base", COLLECT_IDLE, "", 0, true, false, 3, "", "", 0, true},
        {"not saving", COLLECT_CONTINUOUS, "/d/period.csv", 1, false, true, 3, "/f/run.csv", "", 0, false},
    };
    for (const PlaceCase &c : cases) {
        ColourFileState state;
        state.collectState = c.collectState;
        state.periodPath = c.periodPath;
        state.periodSingleFile = c.periodSingleFile;
        state.periodStart = start;
        state.autoSaving = c.autoSaving;
        state.fastSaveSingleFile = c.singleFile;
        state.fastSaveCounter = c.counter;
        bool asked = false;
        // Noting the call tells a base that was asked for and came back empty ("saving without
        // base") from one that was never asked for ("not saving").
        state.fastSaveBase = [&] {
            asked = true;
            return c.base;
        };
        const ColourFilePlace place = ColourFileWriter::place(state);
        EXPECT_EQ(place.path, c.path) << c.name;
        EXPECT_EQ(place.mode, c.mode) << c.name;
        EXPECT_EQ(asked, c.baseAsked) << c.name;
    }
}

TEST(ColourFileWriterTest, AppendedFileHasOneHeaderAndARowPerResult)
{
    const QString dir = TestSupport::makeTempDir("colour");
    const QString path = dir + "/run_color.csv";
    ColourRowContext row;
    row.withTemperature = true;
    row.temperature = -3.25;
    ASSERT_TRUE(ColourFileWriter::write(1, path, someResults(), row));
    // The same result again must add a row but no second header.
    ASSERT_TRUE(ColourFileWriter::write(1, path, someResults(), row));
    EXPECT_EQ(readText(path), "1:测量标准：,3:XYZ,温度(℃),\n"
                              "CIE 1931,1.00: 2.00: 3.00,-3.25,\n"
                              "CIE 1931,1.00: 2.00: 3.00,-3.25,\n");
}

TEST(ColourFileWriterTest, PeriodicRowsLeadWithTheCounter)
{
    const QString dir = TestSupport::makeTempDir("colour");
    ColourRowContext row;
    row.periodic = true;
    row.counter = "7";
    ASSERT_TRUE(ColourFileWriter::write(1, dir + "/a-color.csv", someResults(), row));
    EXPECT_EQ(readText(dir + "/a-color.csv"), "序号,1:测量标准：,3:XYZ,\n7,CIE 1931,1.00: 2.00: 3.00,\n");
    // An empty counter still takes its column; outside periodic collection there is none.
    row.counter = QStringLiteral("");
    // Each variant gets its own file, since mode 1 would append to the previous one and mix the
    // layouts.
    ASSERT_TRUE(ColourFileWriter::write(1, dir + "/b-color.csv", someResults(), row));
    EXPECT_EQ(readText(dir + "/b-color.csv"), "序号,1:测量标准：,3:XYZ,\n,CIE 1931,1.00: 2.00: 3.00,\n");
    row.periodic = false;
    row.counter = "7";
    ASSERT_TRUE(ColourFileWriter::write(1, dir + "/c-color.csv", someResults(), row));
    EXPECT_EQ(readText(dir + "/c-color.csv"), "1:测量标准：,3:XYZ,\nCIE 1931,1.00: 2.00: 3.00,\n");
}

TEST(ColourFileWriterTest, SeparateFileIsReplacedWhole)
{
    const QString dir = TestSupport::makeTempDir("colour");
    const QString path = dir + "/run_color_0.csv";
    ColourRowContext row;
    row.withTemperature = true;
    row.temperature = 23.5;
    ASSERT_TRUE(ColourFileWriter::write(0, path, someResults(), row));
    row.withTemperature = false;
    ASSERT_TRUE(ColourFileWriter::write(0, path, someResults(), row));
    // The separate layout is turned on its side: one line per key with its values after it, joined
    // by ", " where a row uses ": ".
    EXPECT_EQ(readText(path), "1:测量标准：,CIE 1931\n3:XYZ,1.00, 2.00, 3.00\n");
}

TEST(ColourFileWriterTest, AFileThatCannotBeWrittenIsAFailure)
{
    const QString dir = TestSupport::makeTempDir("colour");
    const QString missing = dir + "/no/such/folder/x_color.csv";
    const ColourRowContext row;
    EXPECT_FALSE(ColourFileWriter::write(0, missing, someResults(), row));
    // The writer does not create missing folders, so appending fails just as replacing does.
    EXPECT_FALSE(ColourFileWriter::write(1, missing, someResults(), row));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
