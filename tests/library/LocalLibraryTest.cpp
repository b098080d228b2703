// The local SQLite library: file layout, stored bytes, row maps, joins, paging,
// categories and bound values, checked against the sqlite3 tool and Python.
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "LibraryTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QtEndian>

#include <vector>

#include "library/LibraryRecords.h"
#include "library/SqliteRows.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

using namespace LibraryTestSupport;

namespace {

// Checks the local library against independent readers of the same file. The fixture makes a fresh
// application folder, has a manager create and open the file there, and keeps the full path, so
// that each test can write through the manager and read back through the sqlite3 tool, or the
// other way round. Most array tests lean on one rule: arrays are big-endian in the file and in
// host order in the rows handed out. Later tests compare the library's own reading with Qt's
// driver, swap arrays of many lengths and alignments, read in ranges on several threads, and watch
// when the kept list is read again.
class LocalLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager gets a bare file name and puts the file into the application folder, so the
        // folder must be fresh before the manager exists, or rows of an earlier test would still
        // be there.
        appDir = freshApplicationDir();
        manager = std::make_unique<DbManager>("speclib.db");
        // Choosing the mode comes first; the login that follows opens the file, and in a new
        // folder also creates its tables.
        ASSERT_EQ(manager->open(1), 1);
        ASSERT_TRUE(manager->login("", "", ""));
        // The full path is for the outside readers, which do not know the application folder.
        file = appDir + "/speclib.db";
    }

    // Runs the statement in a separate process, so it sees what the manager has committed and
    // nothing of an open transaction. Columns come back joined by '|' and each row ends in a
    // newline, which is why the expected texts end in "\n". A failing tool marks the test as
    // failed, but the output is still returned.
    QString sql(const QString &text)
    {
        bool ok = false;
        const QString out = LibraryTestSupport::sqlite3(file, text, &ok);
        EXPECT_TRUE(ok) << text.toStdString();
        return out;
    }

    QString appDir;
    QString file;
    // Declared last and so destroyed first: the library is closed while the paths still exist.
    std::unique_ptr<DbManager> manager;
};

// The expected shape of one table. The order of the columns counts, because the comparison joins
// them into one text.
struct TableLayout
{
    const char *table;
    QStringList columns; // "name type" per column, in order
};

} // namespace

// Pins the schema from two sides: the column list SQLite reports, and the text of the CREATE
// statement as stored. A change to a column's name, type or place has to be made here as well.
TEST_F(LocalLibrary, NewFileHasExactlyTheThreeTablesAndTheirColumns)
{
    const TableLayout layouts[] = {
        {"spectra",
         {"id INTEGER",          "peakshift blob",     "uuid text",           "catenumber text",
          "name nvarchar(50)",   "iupacname nvarchar(50)", "cateid integer",   "catename text",
          "casno nvarchar(50)",  "inchikey nvarchar(50)", "formula nvarchar(50)", "weight real",
          "molecular nvarchar(500)", "provider nvarchar(50)", "hsnumber TEXT",  "purity NUMERIC",
          "properties TEXT",     "toxicology TEXT",    "purpose TEXT",        "storage TEXT",
          "remark TEXT",         "upload INTEGER",     "username TEXT",       "imgs TEXT",
          "gpsinfo TEXT",        "laserlength real",   "laserlevel real",     "intgrtime real",
          "orglength integer",   "orgwavelength blob", "orgintensity blob",   "prelength integer",
          "prewavelength blob",  "preintensity blob",  "peakrshitidx blob",   "peakintensity blob",
          "feature nvarchar(20)", "devicename nvarchar(20)", "serrialnumber nvarchar(20)",
          "comment nvarchar(200)", "modifydate date",  "createdate date"}},
        {"survey",
         {"id INTEGER",          "name nvarchar(50)",  "hqi float",           "username nvarchar(50)",
          "result nvarchar(20)", "iupacname nvarchar(50)", "cateid integer",  "casno nvarchar(50)",
          "inchikey nvarchar(50)", "formula nvarchar(50)", "weight real",     "molecular nvarchar(500)",
          "provider nvarchar(50)", "laserlength real", "laserlevel real",     "intgrtime real",
          "corrcoeff real",      "orglength integer",  "orgwavelength blob",  "orgintensity blob",
          "prelength integer",   "prewavelength blob", "preintensity blob",   "peaklength integer",
          "peakrshitidx blob",   "peakintensity blob", "feature nvarchar(20)", "devicename nvarchar(20)",
          "serrialnumber nvarchar(20)", "comment nvarchar(200)", "modifydate date", "createdate date"}},
        {"category",
         {"id INTEGER", "name nvarchar(20)", "desc nvarchar(20)", "image navchar(20)", "modifydate date",
          "createdate date"}},
    };
    for (const TableLayout &layout : layouts) {
        SCOPED_TRACE(layout.table);
        // Each line of table_info is cid|name|type|notnull|default|pk, so field 1 is the name,
        // field 2 the type and field 5 the primary key mark.
        const QStringList lines =
            sql(QString("PRAGMA table_info(%1);").arg(layout.table)).split('\n', Qt::SkipEmptyParts);
        QStringList got;
        for (const QString &line : lines) {
            const QStringList fields = line.split('|');
            // Stops before fields[5] is read from a line that is too short.
            ASSERT_GE(fields.size(), 6);
            got << fields[1] + " " + fields[2];
            if (fields[1] == "id") {
                EXPECT_EQ(fields[5], "1"); // the primary key
            }
        }
        // The tool spells the standard type names in capitals; the schema text keeps them as declared.
        EXPECT_EQ(got.join("\n").toLower().toStdString(), layout.columns.join("\n").toLower().toStdString());
        // Runs of blanks and line breaks in the stored statement become single spaces, so that a
        // column can be looked for as " name type" however the statement was laid out.
        const QString created =
            sql(QString("select sql from sqlite_master where name = '%1';").arg(layout.table)).simplified();
        for (const QString &column : layout.columns) {
            // The id is left out because its declaration goes on after the type with the primary
            // key and autoincrement words, so neither a comma nor a bracket follows directly.
            if (!column.startsWith("id ")) {
                EXPECT_TRUE(created.contains(" " + column + ",") || created.contains(" " + column + ")"))
                    << column.toStdString() << " in " << created.toStdString();
            }
        }
    }
    const QString schema = sql(".schema");
    // SQLite adds sqlite_sequence by itself as soon as a table uses AUTOINCREMENT, which makes
    // four tables out of three.
    EXPECT_EQ(schema.count("CREATE TABLE"), 4) << schema.toStdString(); // with sqlite_sequence
    EXPECT_EQ(schema.count("CREATE INDEX"), 0);
    EXPECT_EQ(schema.count("autoincrement", Qt::CaseInsensitive), 3);
    EXPECT_EQ(sql("select name from sqlite_master where type='table' order by name;"),
              "category\nspectra\nsqlite_sequence\nsurvey\n");
    // Counts indexes, views and triggers. An index that SQLite makes for a UNIQUE constraint would
    // show up here too, though .schema does not print it; an INTEGER PRIMARY KEY needs none.
    EXPECT_EQ(sql("select count(*) from sqlite_master where type <> 'table';"), "0\n");

    // quote() keeps NULL, an empty text and a single space apart, which would look alike in plain
    // output. The presets carry explicit ids from -1 to 6, and their descriptions are one space,
    // not empty.
    EXPECT_EQ(sql("select id, name, quote(desc), image, quote(modifydate), quote(createdate) from category order by id;"),
              QString::fromUtf8("-1|未知|' '|未知.png|''|''\n"
                                "0|毒品|' '|毒品.png|''|''\n"
                                "1|爆炸物|' '|爆炸物.png|''|''\n"
                                "2|塑料|' '|塑料.png|''|''\n"
                                "3|珠宝|' '|珠宝.png|''|''\n"
                                "4|矿石|' '|矿石.png|''|''\n"
                                "5|有机物|' '|有机物.png|''|''\n"
                                "6|药品|' '|药品.png|''|''\n"));

    // Opening again (also through a second manager) adds nothing.
    EXPECT_TRUE(manager->login("", "", ""));
    // The first manager lets go of the file before a second one opens it.
    manager.reset();
    DbManager again("speclib.db");
    again.open(1);
    EXPECT_TRUE(again.login("", "", ""));
    EXPECT_EQ(sql("select count(*) from category;"), "8\n");
    // Three tables and sqlite_sequence, as before: opening an existing file created nothing.
    EXPECT_EQ(sql("select count(*) from sqlite_master;"), "4\n");
}

// Tables are created along with a new file. A file that is already there is opened as it is, even
// when it lacks them, and the missing tables then show up as failing reads.
TEST(LocalLibraryFile, ExistingFileWithoutTablesStaysWithoutThem)
{
    const QString dir = freshApplicationDir();
    bool ok = false;
    // The tool makes the file before the manager sees it, so for the manager it is an existing
    // one.
    LibraryTestSupport::sqlite3(dir + "/speclibNIR.db", "create table other(x integer);", &ok);
    ASSERT_TRUE(ok);
    DbManager manager("speclibNIR.db");
    manager.open(1);
    EXPECT_TRUE(manager.login("", "", ""));
    EXPECT_EQ(LibraryTestSupport::sqlite3(dir + "/speclibNIR.db", "select name from sqlite_master;"), "other\n");
    // A read of a missing table gives an empty list, the same as an empty library would; the error
    // text is what tells the two apart.
    EXPECT_TRUE(manager.getAllSpectra().isEmpty());
    EXPECT_FALSE(manager.lastErrorText().isEmpty());
}

// Follows arrays through the file in both directions: the bytes as stored, the same bytes decoded
// by Python, and the values the library gives back.
TEST_F(LocalLibrary, ArraysAreStoredBigEndian)
{
    QVariantMap record;
    record["name"] = "one";
    record["id"] = 500; // never bound: the library numbers its rows
    // insertSpectrum stores array bytes as they are given, so the caller turns them to big-endian
    // first. insertSurvey differs: it takes host order and converts by itself.
    record["peakshift"] = DbSQLiteHelper::swapDoubleBytes(doubles({1.0}));
    record["peakrshitidx"] = DbSQLiteHelper::swapInt32Bytes(int32s({1}));
    {
        // Collects what is logged while it lives; the inner braces end the capture, so messages of
        // later steps do not count.
        MessageCapture capture;
        ASSERT_TRUE(manager->insertSpectrum(record));
        EXPECT_EQ(capture.lines(), QStringList{"Insert -> one"});
    }
    // The row is numbered 1, not the 500 that the record asked for.
    EXPECT_EQ(sql("select id from spectra;"), "1\n");
    // 1.0 has the bits 3FF0000000000000, and stored big-endian its hex text reads just like that,
    // with the most significant byte first.
    EXPECT_EQ(sql("select hex(peakshift), hex(peakrshitidx) from spectra;"), "3FF0000000000000|00000001\n");
    // Absent keys store NULL.
    EXPECT_EQ(sql("select typeof(uuid), typeof(orgwavelength), typeof(cateid) from spectra;"), "null|null|null\n");

    // A 2,048-point spectrum read back by Python's struct as big-endian doubles.
    QVector<double> values;
    // The values run through both signs and have full mantissas, so a misplaced byte changes the
    // number. For i = 0 the value is -123.456789, for i = 1000 it is about 0.1.
    for (int i = 0; i < 2048; ++i)
        values << (i - 1000) * 0.123456789 + 1e-7 * i * i;
    QVariantMap big;
    big["name"] = "big";
    big["preintensity"] = DbSQLiteHelper::swapDoubleBytes(doubles(values));
    ASSERT_TRUE(manager->insertSpectrum(big));
    bool ok = false;
    // '>2048d' makes struct read big-endian doubles on any host, and refuses a blob of another
    // length. repr prints digits that give exactly the same double when parsed, so the comparison
    // below needs no tolerance.
    const QString out = TestSupport::runPython(
        "import sqlite3, struct, sys\n"
        "con = sqlite3.connect(sys.argv[1])\n"
        "blob = con.execute(\"select preintensity from spectra where name = 'big'\").fetchone()[0]\n"
        "print(len(blob))\n"
        "print('\\n'.join(repr(v) for v in struct.unpack('>2048d', blob)))\n",
        {file}, &ok);
    ASSERT_TRUE(ok);
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // One line for the length and one for each of the 2,048 values.
    ASSERT_EQ(lines.size(), 2049);
    // 2,048 doubles of 8 bytes each.
    EXPECT_EQ(lines[0], "16384");
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(lines[i + 1].toDouble(), values[i]) << i;

    // And read back through the library in host order.
    const QList<QVariantMap> rows = manager->query("select * from spectra where name = ?", {"big"});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(toDoubles(rows[0]["preintensity"].toByteArray()), values);
    // Row by row, the same rows.
    QList<QVariantMap> each;
    // The row is lent to the callback by reference, so the callback copies it into the list.
    EXPECT_TRUE(manager->queryEach("select * from spectra order by id", {}, [&each](QVariantMap &row) { each << row; }));
    EXPECT_EQ(each, manager->query("select * from spectra order by id"));
    // Rows in order of id: "one" first, then "big", which is why the spectrum is looked up at
    // index 1.
    ASSERT_EQ(each.size(), 2);
    EXPECT_EQ(toDoubles(each[1]["preintensity"].toByteArray()), values);
    int handed = 0;
    // A statement that cannot run returns false without calling the callback even once.
    EXPECT_FALSE(manager->queryEach("select * from no_such_table", {}, [&handed](QVariantMap &) { ++handed; }));
    EXPECT_EQ(handed, 0);
}

// A length that is not a whole number of elements gives an empty result; the whole elements in it
// are not rescued. 12 bytes hold one double and a half, and the result is 0 bytes, not 8.
TEST(LibraryBlobs, ConvertersTakeWholeElementsOnly)
{
    struct Case
    {
        int bytes;
        bool index;
        int expectedBytes;
    };
    // Bytes given, whether they are 4-byte indexes rather than 8-byte doubles, bytes expected. 6
    // bytes fail for both kinds, 0 bytes are allowed and stay empty.
    const Case cases[] = {{0, false, 0}, {6, false, 0}, {8, false, 8}, {12, false, 0}, {16, false, 16},
                          {0, true, 0},  {4, true, 4},  {6, true, 0},  {8, true, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 bytes, index %2").arg(c.bytes).arg(c.index).toStdString());
        // The bytes count up from 1, so each position has its own value and a wrong move is
        // visible.
        QByteArray input;
        for (int i = 0; i < c.bytes; ++i)
            input.append(char(i + 1));
        const QByteArray original = input;
        const QByteArray out = c.index ? DbSQLiteHelper::swapInt32Bytes(input) : DbSQLiteHelper::swapDoubleBytes(input);
        EXPECT_EQ(input, original); // the input is left as it was
        ASSERT_EQ(out.size(), c.expectedBytes);
        const int element = c.index ? 4 : 8;
        for (int i = 0; i < out.size(); ++i) {
            const int group = i / element, within = i % element;
            // Mirrors each element in its own place. For doubles, output byte 9 is byte 1 of group
            // 1, and so must be input byte 8 + 7 - 1 = 14.
            EXPECT_EQ(out[i], input[group * element + element - 1 - within]);
        }
        // Reversing twice gives the start again, so the same function serves for writing and for
        // reading.
        if (c.expectedBytes > 0) {
            const QByteArray back =
                c.index ? DbSQLiteHelper::swapInt32Bytes(out) : DbSQLiteHelper::swapDoubleBytes(out);
            EXPECT_EQ(back, input);
        }
    }
    // The worked example: 1.0 in host order and in stored order.
    EXPECT_EQ(doubles({1.0}).toHex(), QByteArray("000000000000f03f"));
    // The text for 1.0 above is that of a little-endian host; stored, the eight bytes run the
    // other way.
    EXPECT_EQ(DbSQLiteHelper::swapDoubleBytes(doubles({1.0})).toHex(), QByteArray("3ff0000000000000"));
    EXPECT_EQ(DbSQLiteHelper::swapInt32Bytes(int32s({1})).toHex(), QByteArray("00000001"));
}

// After the conversion all seven array keys are there as byte arrays, whether the row had a value,
// a NULL, a broken one or no such key. Code that reads a row can therefore take the arrays without
// asking first.
TEST(LibraryBlobs, RowConversionFillsTheSevenArrayKeys)
{
    QVariantMap row;
    row["id"] = 3;
    row["peakshift"] = QVariant(QVariant::ByteArray); // NULL
    row["peakrshitidx"] = QByteArray(6, '\1');        // bad length
    row["orgintensity"] = DbSQLiteHelper::swapDoubleBytes(doubles({2.5, -1.0}));
    DbSQLiteHelper::convertRecordBlobs(row);
    // Four keys went in; the id and the seven arrays come out, so four of the arrays were added.
    EXPECT_EQ(row.size(), 8);
    // Three reasons lead to the same empty array: NULL for peakshift, six bytes for the 4-byte
    // peakrshitidx, and no key at all for the others.
    for (const char *key : {"peakshift", "orgwavelength", "prewavelength", "preintensity", "peakrshitidx",
                            "peakintensity"}) {
        ASSERT_TRUE(row.contains(key)) << key;
        EXPECT_EQ(row[key].type(), QVariant::ByteArray) << key;
        EXPECT_TRUE(row[key].toByteArray().isEmpty()) << key;
    }
    // The one array with whole elements keeps its values, now in host order.
    EXPECT_EQ(toDoubles(row["orgintensity"].toByteArray()), QVector<double>({2.5, -1.0}));
}

// A query's row shares its arrays with the driver until the next row: the
// conversion turns a copy and leaves the shared bytes as they were.
TEST(LibraryBlobs, SharedArraysAreConvertedWithoutChangingTheirOtherHolder)
{
    const QByteArray storedValues = DbSQLiteHelper::swapDoubleBytes(doubles({2.5, -1.0, 1e300}));
    const QByteArray storedIndexes = DbSQLiteHelper::swapInt32Bytes(int32s({7, -3}));
    // A copied QByteArray shares its buffer until one side is written to. Turning the bytes in
    // place without detaching would therefore turn these copies as well.
    const QByteArray values = storedValues, indexes = storedIndexes; // held elsewhere too
    QVariantMap row{{"preintensity", values}, {"peakrshitidx", indexes}};
    DbSQLiteHelper::convertRecordBlobs(row);
    EXPECT_EQ(toDoubles(row["preintensity"].toByteArray()), QVector<double>({2.5, -1.0, 1e300}));
    EXPECT_EQ(row["peakrshitidx"].toByteArray(), int32s({7, -3}));
    // Compared with arrays made afresh (the held copies share their bytes with the originals).
    EXPECT_EQ(values, DbSQLiteHelper::swapDoubleBytes(doubles({2.5, -1.0, 1e300})));
    EXPECT_EQ(indexes, DbSQLiteHelper::swapInt32Bytes(int32s({7, -3})));
}

// Values take the type that the column gives them in SQLite, not the one they were inserted with,
// and keys take the names of the result columns.
TEST_F(LocalLibrary, RowMapsFollowTheDriverAndTheColumnNames)
{
    QVariantMap record = storedSpectrum("numeric", 1);
    // Given as text on purpose: the column is declared real, so SQLite turns "300" into 300.0 when
    // storing it.
    record["intgrtime"] = QString("300");
    record["laserlevel"] = QString("12.5");
    ASSERT_TRUE(manager->insertSpectrum(record));
    EXPECT_EQ(sql("select typeof(intgrtime), intgrtime, typeof(laserlevel) from spectra;"), "real|300.0|real\n");
    const QList<QVariantMap> all = manager->getAllSpectra();
    ASSERT_EQ(all.size(), 1);
    EXPECT_DOUBLE_EQ(all[0]["intgrtime"].toDouble(), 300.0);
    // The row holds a number, not the text that was inserted.
    EXPECT_NE(all[0]["intgrtime"].type(), QVariant::String);

    QVariantMap survey;
    // Unlike a spectrum, a survey row keeps the id that its record brings.
    survey["id"] = 11;
    survey["name"] = "s";
    ASSERT_TRUE(manager->localStore()->insertSurvey(survey));
    const QList<QVariantMap> surveys = manager->localStore()->getSurveyList();
    ASSERT_EQ(surveys.size(), 1);
    // The table has no peakshift column, yet the key is there: the array keys are filled in for
    // survey rows too. keys() is sorted because the map is.
    EXPECT_EQ(surveys[0].keys(), QStringList({"id", "name", "orgintensity", "orgwavelength", "peakintensity",
                                              "peakrshitidx", "peakshift", "preintensity", "prewavelength"}));
    for (const char *key : {"peakshift", "orgwavelength", "orgintensity", "prewavelength", "preintensity",
                            "peakrshitidx", "peakintensity"})
        EXPECT_TRUE(surveys[0][key].toByteArray().isEmpty()) << key;

    // A later column of the same name replaces the earlier value.
    const QList<QVariantMap> dup = manager->query("select 1 AS v, 2 AS v");
    // The map has room for one value per name, so 1 is overwritten by 2.
    ASSERT_EQ(dup.size(), 1);
    EXPECT_EQ(dup[0]["v"].toInt(), 2);
}

// A survey record comes with its arrays in host order and the method turns them, so handing it
// arrays that were swapped already would store them the wrong way round.
TEST_F(LocalLibrary, SurveyInsertConvertsItsArraysAndStoresTheScoreAsHqi)
{
    QVariantMap survey;
    survey["id"] = 42;
    survey["name"] = "x";
    // Ends up in the hqi column, whereas the 80 in hqiLevel does not. 0.875 has an exact binary
    // form, so the tool prints it without rounding.
    survey["corrCoef"] = 0.875;
    survey["hqiLevel"] = 80;
    survey["orgwavelength"] = doubles({1.0, 2.0});
    survey["preintensity"] = doubles({-2.0});
    ASSERT_TRUE(manager->localStore()->insertSurvey(survey));
    // 1.0 and 2.0 are stored as 3FF0... and 4000... one after the other, and -2.0 as C000..., the
    // same bits as 2.0 with the sign set. An array that the record lacks becomes NULL.
    EXPECT_EQ(sql("select id, hqi, hex(orgwavelength), hex(preintensity), typeof(orgintensity) from survey;"),
              "42|0.875|3FF00000000000004000000000000000|C000000000000000|null\n");
    // Same id again: refused by the primary key, nothing changes.
    survey["name"] = "y";
    // The second insert must fail as a whole and not replace the row, so the name stays "x".
    EXPECT_FALSE(manager->localStore()->insertSurvey(survey));
    EXPECT_EQ(sql("select name from survey;"), "x\n");
}

// The update writes its fixed set of fields whether or not the record has them: a field that is
// missing is set to NULL. A caller who wants to keep a value has to send it along.
TEST_F(LocalLibrary, UpdateWritesItsFifteenFieldsOfTheRowWithTheId)
{
    ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("a", 1)));
    ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("b", 1)));
    QVariantMap change;
    change["id"] = 1;
    change["name"] = "renamed";
    change["cateid"] = 4;
    // Text again, which the real column stores as 250.0.
    change["intgrtime"] = "250";
    change["peakshift"] = DbSQLiteHelper::swapDoubleBytes(doubles({2.0}));
    change["uuid"] = "ignored"; // not one of the fields updated
    ASSERT_TRUE(manager->updateSpectrum(change));
    // In row 1 peakintensity has become NULL because the change did not carry it, and uuid was
    // never written. Row 2 shows that the id limits the update: its peakshift is still
    // 4059400000000000, which is 101.0.
    EXPECT_EQ(sql("select id, name, cateid, intgrtime, hex(peakshift), typeof(peakintensity), typeof(uuid) "
                  "from spectra order by id;"),
              "1|renamed|4|250.0|4000000000000000|null|null\n"
              "2|b|1||4059400000000000|blob|null\n");
}

// The stored name has three sources, tried in order: the category's row, the record's catename,
// and the name already in the spectrum. It matters because the full list falls back on this name
// once the category is gone.
TEST_F(LocalLibrary, UpdateStoresTheNameOfTheNewCategory)
{
    ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("a", 1)));
    // Kept to show at the end that "mine" came from an update and was not there from the start.
    const QString before = sql("select catename from spectra where id = 1;");
    // The category's own name, whatever the record brought.
    ASSERT_TRUE(manager->updateSpectrum(QVariantMap{{"id", 1}, {"name", "a"}, {"cateid", 4}, {"catename", "old"}}));
    // Category 4 exists, so its own name wins over the "old" of the record.
    EXPECT_EQ(sql("select catename from spectra where id = 1;"), QString::fromUtf8("矿石\n"));
    // A category without a row: the record's name; without one either, the name stored stays.
    ASSERT_TRUE(manager->updateSpectrum(QVariantMap{{"id", 1}, {"name", "a"}, {"cateid", 99}, {"catename", "mine"}}));
    EXPECT_EQ(sql("select catename from spectra where id = 1;"), "mine\n");
    // With neither a category row nor a catename, the stored name is left alone. That makes
    // catename an exception to the rule that missing fields become NULL.
    ASSERT_TRUE(manager->updateSpectrum(QVariantMap{{"id", 1}, {"name", "a"}, {"cateid", 98}}));
    EXPECT_EQ(sql("select catename from spectra where id = 1;"), "mine\n");
    EXPECT_NE(before, "mine\n");
}

// Deleting a category leaves its spectra in the table. The full list still shows them under the
// name stored with them, while paging requires an existing category and passes over them.
TEST_F(LocalLibrary, DeletedCategoryKeepsItsSpectraInTheFullListOnly)
{
    ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("kept", 3)));
    ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("other", 4)));
    ASSERT_TRUE(manager->deleteCategory(3));
    const QList<QVariantMap> all = manager->getAllSpectra();
    ASSERT_EQ(all.size(), 2);
    // Newest first: "other" was inserted second.
    EXPECT_EQ(all[0]["name"].toString(), "other");
    EXPECT_EQ(all[0]["catename"].toString(), QString::fromUtf8("矿石"));
    EXPECT_EQ(all[0]["cateid"].toInt(), 4);
    EXPECT_EQ(all[1]["name"].toString(), "kept");
    // The join finds no name for category 3, so the spectrum's own stored name takes its place.
    EXPECT_EQ(all[1]["catename"].toString(), "stored-3");
    // The id comes from the category's row and not from the spectrum, so it is NULL once that row
    // is deleted, even though the spectrum was stored with 3.
    EXPECT_TRUE(all[1]["cateid"].isNull());
    // The helper column that brings the stored name must not leak out as a key.
    EXPECT_FALSE(all[1].contains("catename2"));
    EXPECT_EQ(toDoubles(all[1]["peakshift"].toByteArray()), QVector<double>({101.0}));
    EXPECT_EQ(toInt32s(all[1]["peakrshitidx"].toByteArray()), QVector<qint32>({1}));

    // The arguments are the page size and the page number, counted from 0.
    const QList<QVariantMap> page = manager->getSpectraPage(10, 0);
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0]["name"].toString(), "other");
}

TEST_F(LocalLibrary, PagingCountsNewestFirstAmongSpectraWithACategory)
{
    // 40 spectra; every fifth has a category that does not exist.
    for (int i = 1; i <= 40; ++i)
        ASSERT_TRUE(manager->insertSpectrum(storedSpectrum(QString("s%1").arg(i), i % 5 == 0 ? 99 : i % 7 - 1)));
    // A page size of 0 means no paging: the result is the full list, including spectra without a
    // category, and the page number 3 has no effect.
    EXPECT_EQ(manager->getSpectraPage(0, 3), manager->getAllSpectra());

    // Independent expectation: the ids with an existing category, newest first.
    const QStringList ids =
        sql("select spectra.id from spectra join category on spectra.cateid = category.id order by spectra.id desc;")
            .split('\n', Qt::SkipEmptyParts);
    // 8 of the 40 have the missing category 99. The others get i % 7 - 1, from -1 to 5, all of
    // them presets, which leaves 32.
    ASSERT_EQ(ids.size(), 32);
    const QList<QVariantMap> page = manager->getSpectraPage(10, 2);
    ASSERT_EQ(page.size(), 10);
    // Page 2 with 10 rows a page skips 20, so its first row is ids[20].
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(page[i]["id"].toString(), ids[20 + i]);
    // Pages 0 to 2 hold 30 of the 32 rows, page 3 the last two, and a page past the end is empty
    // rather than an error.
    EXPECT_EQ(manager->getSpectraPage(10, 3).size(), 2);
    EXPECT_TRUE(manager->getSpectraPage(10, 4).isEmpty());

    const QStringList names = manager->getSpectrumNames();
    // The names cover all 40 spectra, with or without an existing category, so their count differs
    // from what paging shows.
    ASSERT_EQ(names.size(), 40);
    EXPECT_EQ(names.first(), "s40");
    EXPECT_EQ(names.last(), "s1");
}

// Names and ids come as two separate lists that are matched by position, so both must be in the
// same order, that of the ids.
TEST_F(LocalLibrary, CategoriesShareOneOrderAndUserCategoriesStartAtSeven)
{
    const QStringList presets = {"未知", "毒品", "爆炸物", "塑料", "珠宝", "矿石", "有机物", "药品"};
    QStringList expectedNames;
    for (const QString &name : presets)
        expectedNames << name;
    EXPECT_EQ(manager->getCategoryNames(), expectedNames);
    EXPECT_EQ(manager->getCategoryIds(), QList<int>({-1, 0, 1, 2, 3, 4, 5, 6}));

    QVariantMap added;
    added["name"] = "new";
    added["desc"] = "d";
    added["modifydate"] = "2024-01-01 00:00:00 Mon";
    added["createdate"] = "2024-01-01 00:00:00 Mon";
    // With no id in the record SQLite gives the next one after the largest preset, 6, hence 7. The
    // image was not given and stays NULL.
    ASSERT_TRUE(manager->insertCategory(added));
    EXPECT_EQ(sql("select id, quote(image) from category where name = 'new';"), "7|NULL\n");
    EXPECT_EQ(manager->getCategoryIds().last(), 7);
    EXPECT_EQ(manager->getCategoryNames().last(), "new");

    QVariantMap repeated;
    // An id in the record is used for a category, unlike for a spectrum, and so it can clash with
    // a preset.
    repeated["id"] = 4;
    repeated["name"] = "clash";
    {
        MessageCapture capture;
        EXPECT_FALSE(manager->insertCategory(repeated));
        // The failure is logged as exactly one line that names the method and SQLite's reason.
        ASSERT_EQ(capture.lines().size(), 1);
        EXPECT_TRUE(capture.lines()[0].startsWith("insertCategory:UNIQUE constraint failed"))
            << capture.lines()[0].toStdString();
    }
    EXPECT_FALSE(manager->lastErrorText().isEmpty());
    EXPECT_EQ(sql("select name from category where id = 4;"), QString::fromUtf8("矿石\n"));

    ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("a", 1)));
    // An empty list of ids succeeds and deletes nothing; it must not turn into a delete without a
    // condition.
    EXPECT_TRUE(manager->deleteSpectra({}));
    EXPECT_EQ(manager->countRows("spectra"), 1);
    ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("b", 1)));
    ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("c", 1)));
    // The three spectra have the ids 1 to 3, so "b" with id 2 is the one left.
    EXPECT_TRUE(manager->deleteSpectra({1, 3}));
    EXPECT_EQ(sql("select name from spectra;"), "b\n");
    EXPECT_TRUE(manager->deleteSpectrum(2));
    EXPECT_EQ(manager->countRows("spectra"), 0);
    EXPECT_TRUE(manager->deleteCategories({7, 6}));
    // Eight presets and the added one make nine; 7 and 6 are gone. Presets can be deleted like any
    // other category.
    EXPECT_EQ(manager->countRows("category"), 7);
}

// Names, comments and patterns reach SQLite as bound values, so quotes, semicolons and wildcards
// in them are stored and compared as they are. The tool confirms that the tables are still there
// afterwards.
TEST_F(LocalLibrary, OutsideTextStaysData)
{
    EXPECT_TRUE(manager->lastErrorText().isEmpty());
    const QStringList hostile = {"x'; DROP TABLE spectra;--", "100%", "O'Brien", "%", "_"};
    for (const QString &name : hostile) {
        QVariantMap record = storedSpectrum(name, 1);
        ASSERT_TRUE(manager->insertSpectrum(record));
    }
    for (const QString &name : hostile) {
        SCOPED_TRACE(name.toStdString());
        const QList<QVariantMap> rows = manager->query("select name from spectra where name = ?", {name});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]["name"].toString(), name);
    }
    // LIKE with a bound pattern matches the percent sign literally only where asked.
    EXPECT_EQ(manager->query("select name from spectra where name like ?", {"%'%"}).size(), 2);

    EXPECT_TRUE(manager->execPrepared("update spectra set comment = ? where name = ?",
                                      {"'; DROP TABLE category;--", "O'Brien"}));
    EXPECT_TRUE(manager->execUpdateSql("update spectra set remark = ? where name = ?", {"50%", "100%"}));
    // In a literal of the tool's statement a quote is written twice; the stored name has one.
    EXPECT_EQ(sql("select comment from spectra where name = 'O''Brien';"), "'; DROP TABLE category;--\n");
    EXPECT_EQ(sql("select remark from spectra where name = '100%';"), "50%\n");

    // A table name cannot be bound as a value, so it needs its own check: a text that is not one
    // of the tables counts as 0 rows and nothing of it is run.
    EXPECT_EQ(manager->countRows("spectra; drop table category"), 0);
    EXPECT_EQ(manager->countRows("category"), 8);
    EXPECT_EQ(manager->countRows("spectra"), 5);
    EXPECT_EQ(manager->countRows("survey"), 0);
    EXPECT_EQ(sql("select name from sqlite_master where type='table' order by name;"),
              "category\nspectra\nsqlite_sequence\nsurvey\n");

    // Nothing so far has left an error text, so the text that is checked next comes from the
    // statement that follows.
    EXPECT_TRUE(manager->lastErrorText().isEmpty());
    EXPECT_FALSE(manager->execSql("select * from no_such_table"));
    EXPECT_TRUE(manager->lastErrorText().contains("no such table")) << manager->lastErrorText().toStdString();
}

// After closing, writes return false and reads give empty lists with an error text, rather than
// opening the file again unasked. A login is enough to open it; the mode need not be chosen again.
TEST_F(LocalLibrary, ClosedLibraryFailsUntilOpenedAgain)
{
    manager->closeDatabase();
    EXPECT_FALSE(manager->insertSpectrum(storedSpectrum("late", 1)));
    EXPECT_TRUE(manager->getAllSpectra().isEmpty());
    EXPECT_FALSE(manager->lastErrorText().isEmpty());
    ASSERT_TRUE(manager->login("", "", ""));
    EXPECT_TRUE(manager->insertSpectrum(storedSpectrum("late", 1)));
    // One row: the insert that failed while closed was not kept back and added later.
    EXPECT_EQ(manager->getAllSpectra().size(), 1);
}

// Repeated calls must not add up their rows: the second call gives one spectrum, not two.
TEST_F(LocalLibrary, SearchSpectraAreFreshOnEveryCall)
{
    ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("a", 1)));
    EXPECT_EQ(manager->getSearchSpectra().size(), 1);
    EXPECT_EQ(manager->getSearchSpectra().size(), 1);
    ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("b", 99)));
    // Still one, because the new spectrum has a category that does not exist, and the search
    // leaves such spectra out.
    EXPECT_EQ(manager->getSearchSpectra().size(), 1);
}

TEST_F(LocalLibrary, TransactionsCommitOrRollBackAsOne)
{
    DbSQLiteHelper *store = manager->localStore();
    ASSERT_TRUE(store->transaction());
    ASSERT_TRUE(store->insertSpectrum(storedSpectrum("t1", 1)));
    ASSERT_TRUE(store->insertSpectrum(storedSpectrum("t2", 1)));
    // The count runs on the connection that holds the transaction, so it includes both rows
    // although nothing is committed yet.
    EXPECT_EQ(store->countRows("spectra"), 2); // reads inside the transaction see its rows
    ASSERT_TRUE(store->rollback());
    EXPECT_EQ(store->countRows("spectra"), 0);

    ASSERT_TRUE(store->transaction());
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(store->insertSpectrum(storedSpectrum(QString("c%1").arg(i), 1)));
    ASSERT_TRUE(store->commit());
    // The tool is another process, so seeing 50 rows means that the commit reached the file. Had
    // the rollback failed to undo the first two, there would be 52.
    EXPECT_EQ(sql("select count(*) from spectra;"), "50\n");
    EXPECT_EQ(sql("PRAGMA integrity_check;"), "ok\n");
}

namespace {

// The rows of a select as Qt's SQLite driver gives them, on a connection of
// the test's own, with the arrays turned by convertRecordBlobs: what the
// library returned before it read the blobs itself.
QList<QVariantMap> rowsThroughQt(const QString &file, const QString &statement, const QVariantList &values,
                                 bool substituteCategoryName)
{
    QList<QVariantMap> rows;
    {
        // A connection name of its own keeps the library's connection untouched. The inner braces
        // end the database and query objects before removeDatabase, which would otherwise warn
        // that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reference");
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        // Rows are read once from first to last, so the driver need not keep those already passed.
        query.setForwardOnly(true);
        EXPECT_TRUE(query.prepare(statement));
        for (const QVariant &value : values)
            query.addBindValue(value);
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        const QSqlRecord columns = query.record();
        // -1 matches no column, so without the substitution both columns, if selected, pass
        // through as ordinary values.
        int catename = -1, catename2 = -1;
        for (int i = 0; i < columns.count(); ++i) {
            if (substituteCategoryName && columns.fieldName(i) == "catename")
                catename = i;
            if (substituteCategoryName && columns.fieldName(i) == "catename2")
                catename2 = i;
        }
        while (query.next()) {
            QVariantMap row;
            for (int i = 0; i < columns.count(); ++i) {
                if (i == catename2)
                    continue;
                QVariant value = query.value(i);
                // An empty or NULL name from the join is replaced by the one stored in the
                // spectrum, or by an invalid value if the select has no such column.
                if (i == catename && value.toString().isEmpty())
                    value = catename2 >= 0 ? query.value(catename2) : QVariant();
                // insert() overwrites, so of two columns with the same name the later one stays.
                row.insert(columns.fieldName(i), value);
            }
            DbSQLiteHelper::convertRecordBlobs(row);
            rows << row;
        }
    }
    // Frees the name "reference", which the next call uses again.
    QSqlDatabase::removeDatabase("reference");
    return rows;
}

void expectSameRows(const QList<QVariantMap> &got, const QList<QVariantMap> &expected)
{
    // A fatal check leaves just this helper, so a caller goes on after a mismatch; here it keeps
    // the loop from indexing past the shorter list.
    ASSERT_EQ(got.size(), expected.size());
    for (int r = 0; r < got.size(); ++r) {
        ASSERT_EQ(got[r].keys(), expected[r].keys()) << "row " << r;
        for (const QString &key : expected[r].keys()) {
            const QVariant &a = got[r][key], &b = expected[r][key];
            // Type and null state are compared on their own because == on variants may convert: an
            // int 1 equals a 64-bit 1, and that difference would go unnoticed.
            EXPECT_EQ(a.userType(), b.userType()) << "row " << r << " " << key.toStdString();
            EXPECT_EQ(a.isNull(), b.isNull()) << "row " << r << " " << key.toStdString();
            EXPECT_EQ(a, b) << "row " << r << " " << key.toStdString();
        }
    }
}

// The whole library's select, its columns in another order than the program's.
QString allSpectraThroughQt()
{
    // Other tests build their selects by replacing pieces of this text: the catename2 column,
    // "LEFT JOIN", " ORDER BY" and "spectra.name". If the wording changes here, those replacements
    // may silently stop matching.
    return QStringLiteral(
        "SELECT spectra.casno AS casno, spectra.id AS id, spectra.name AS name, category.name AS catename, "
        "spectra.catename AS catename2, category.id AS cateid, spectra.orglength AS orglength, "
        "spectra.prelength AS prelength, spectra.peakshift AS peakshift, spectra.prewavelength AS prewavelength, "
        "spectra.preintensity AS preintensity, spectra.peakrshitidx AS peakrshitidx, "
        "spectra.peakintensity AS peakintensity, spectra.createdate AS createdate, spectra.modifydate AS modifydate, "
        "spectra.orgwavelength AS orgwavelength, spectra.orgintensity AS orgintensity, spectra.uuid AS uuid, "
        "spectra.formula AS formula, spectra.laserlength AS laserlength, spectra.laserlevel AS laserlevel, "
        "spectra.intgrtime AS intgrtime FROM spectra LEFT JOIN category ON spectra.cateid = category.id "
        "ORDER BY spectra.id DESC");
}

} // namespace

// The library reads its selects through SQLite itself, turning the arrays
// straight from the blobs: every value, type and key is the one Qt's driver
// and the conversion gave, whatever the columns hold.
TEST_F(LocalLibrary, BlobsReadStraightGiveTheRowsOfQtsDriver)
{
    QVector<double> big;
    for (int i = 0; i < 2048; ++i)
        big << std::sin(0.01 * i) * 1e3 - i;
    // The third argument is the number of points, so that the arrays have the length of a real
    // spectrum.
    QVariantMap full = storedSpectrum("full", 1, 2048);
    full["preintensity"] = DbSQLiteHelper::swapDoubleBytes(doubles(big));
    // Negative numbers and zero are included so that signs survive the turn.
    full["peakrshitidx"] = DbSQLiteHelper::swapInt32Bytes(int32s({3, -7, 2047, 0}));
    full["laserlevel"] = 12.5;
    full["intgrtime"] = 300;
    full["uuid"] = QString::fromUtf8("ü-üñ 名称");
    ASSERT_TRUE(manager->insertSpectrum(full));
    // SQLite lets a column hold a value of another type than declared. The row gathers such
    // values; what each should become is decided by the reference reading.
    QVariantMap odd;
    odd["name"] = "odd";
    odd["cateid"] = 99;                     // a category that does not exist
    odd["catename"] = "stored name";        // taken when the join finds none
    odd["prewavelength"] = QByteArray(6, 'x'); // not whole doubles
    odd["preintensity"] = QByteArray();     // empty
    // Eight characters are as long as one double, so the length alone does not show that the value
    // is no array.
    odd["peakshift"] = QString("12345678"); // text in an array column
    // An integer column keeps a text that is not a number as text.
    odd["orglength"] = QString("abc");
    ASSERT_TRUE(manager->insertSpectrum(odd));
    ASSERT_TRUE(manager->insertSpectrum(QVariantMap{{"name", "bare"}})); // NULL almost everywhere
    ASSERT_EQ(sql("update spectra set orgintensity = 42 where name = 'odd';"), ""); // an integer in an array column

    DbSQLiteHelper *store = manager->localStore();
    const QString all = allSpectraThroughQt();
    const QList<QVariantMap> rows = store->queryAllSpectra();
    // Newest first, so rows[0] is "bare", rows[1] is "odd" and rows[2] is "full".
    ASSERT_EQ(rows.size(), 3);
    expectSameRows(rows, rowsThroughQt(file, all, {}, true));
    // The reference also goes through convertRecordBlobs, so a fault common to both readings would
    // stay hidden; the original numbers rule that out.
    EXPECT_EQ(toDoubles(rows[2]["preintensity"].toByteArray()), big); // an independent value too
    EXPECT_EQ(toInt32s(rows[2]["peakrshitidx"].toByteArray()), QVector<qint32>({3, -7, 2047, 0}));
    EXPECT_EQ(rows[1]["catename"].toString(), "stored name");

    // Bound values of every kind the library binds, and selects of a few columns.
    const struct
    {
        // Between them the selects bind text, int, 64-bit int, double, bytes, NULL and bool, and
        // also repeat a column name, which both readings must settle in the same way.
        const char *statement;
        QVariantList values;
    } selects[] = {
        {"select * from spectra where name = ?", {QString("full")}},
        {"select * from spectra where id > ? and id < ?", {0, qlonglong(3)}},
        {"select name, laserlevel * ? AS scaled, ? AS bytes, ? AS absent from spectra", {2.0, QByteArray("ab"), QVariant()}},
        {"select 1 AS v, 2 AS v, 'x' AS \"quoted\", spectra.name from spectra", {}},
        {"select count(id) AS n from spectra where ? = 1", {true}},
    };
    for (const auto &s : selects) {
        SCOPED_TRACE(s.statement);
        // No name substitution here: a general query returns its columns as they are, and the
        // fallback name belongs to the full list.
        expectSameRows(store->query(s.statement, s.values), rowsThroughQt(file, s.statement, s.values, false));
    }
    // The full select becomes the paged one by dropping the stored name and by an inner join,
    // which leaves out spectra without a category. LIMIT takes the page size, OFFSET the rows to
    // skip.
    const QString page = QString(all)
                             .remove("spectra.catename AS catename2, ")
                             .replace("LEFT JOIN", "INNER JOIN")
                             .append(" LIMIT ? OFFSET ?");
    expectSameRows(store->getSpectraPage(1, 1), rowsThroughQt(file, page, {1, qlonglong(1)}, false));
    // The search's read gives the rows of its columns in any order.
    const QString search = QStringLiteral(
        "SELECT spectra.casno AS casno, spectra.id AS id, spectra.name AS name, category.name AS catename, "
        "spectra.orglength AS orglength, spectra.prelength AS prelength, spectra.peakshift AS peakshift, "
        "spectra.prewavelength AS prewavelength, spectra.preintensity AS preintensity, "
        "spectra.peakrshitidx AS peakrshitidx, spectra.peakintensity AS peakintensity, "
        "spectra.createdate AS createdate, spectra.orgwavelength AS orgwavelength, "
        "spectra.orgintensity AS orgintensity, spectra.uuid AS uuid, spectra.laserlevel AS laserlevel, "
        "spectra.intgrtime AS intgrtime FROM spectra INNER JOIN category ON spectra.cateid = category.id "
        "ORDER BY spectra.id DESC");
    const QList<QVariantMap> searched = store->getSearchSpectra();
    // Two empty lists would compare as equal, so the comparison needs at least one row to mean
    // something.
    EXPECT_FALSE(searched.isEmpty());
    expectSameRows(searched, rowsThroughQt(file, search, {}, false));
    // A statement SQLite refuses still reports the driver's error and gives no rows.
    EXPECT_TRUE(store->query("select nothing from nowhere").isEmpty());
    EXPECT_FALSE(store->lastErrorText().isEmpty());
}

// Stored (big-endian) arrays in the order of either kind of host, against values made independently.
TEST(LibraryBlobs, StoredArraysTurnToEitherHostOrder)
{
    const QVector<double> values = {1.0, -2.5, 1e-300, 6.02214076e23};
    const QVector<qint32> indexes = {1, -1, 65536, 2047};
    QByteArray storedValues, littleValues, storedIndexes, littleIndexes;
    for (double v : values) {
        // memcpy gives the bits of the double without breaking the aliasing rules; the byte order
        // is then made by Qt's functions, not by the code under test.
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char be[8], le[8];
        qToBigEndian(bits, be);
        qToLittleEndian(bits, le);
        storedValues.append(be, 8);
        littleValues.append(le, 8);
    }
    for (qint32 v : indexes) {
        char be[4], le[4];
        qToBigEndian(v, be);
        qToLittleEndian(v, le);
        storedIndexes.append(be, 4);
        littleIndexes.append(le, 4);
    }
    // The host order is an argument, so the case of the other kind of host can be tested on any
    // machine. For a big-endian host the stored bytes are already right and come back unchanged.
    EXPECT_EQ(LibraryRecords::hostOrderArray(storedValues.constData(), storedValues.size(), 8, QSysInfo::LittleEndian),
              littleValues);
    EXPECT_EQ(LibraryRecords::hostOrderArray(storedValues.constData(), storedValues.size(), 8, QSysInfo::BigEndian),
              storedValues);
    EXPECT_EQ(LibraryRecords::hostOrderArray(storedIndexes.constData(), storedIndexes.size(), 4, QSysInfo::LittleEndian),
              littleIndexes);
    EXPECT_EQ(LibraryRecords::hostOrderArray(storedIndexes.constData(), storedIndexes.size(), 4, QSysInfo::BigEndian),
              storedIndexes);
    // On this host: the same bytes as the values in memory, and as the conversion before.
    EXPECT_EQ(toDoubles(LibraryRecords::hostOrderArray(storedValues.constData(), storedValues.size(), 8)), values);
    // Without the last argument the order is that of the machine the test runs on.
    EXPECT_EQ(toInt32s(LibraryRecords::hostOrderArray(storedIndexes.constData(), storedIndexes.size(), 4)), indexes);
    EXPECT_EQ(LibraryRecords::hostOrderArray(storedValues.constData(), storedValues.size(), 8),
              DbSQLiteHelper::swapDoubleBytes(storedValues));
    // Partial elements give an empty array, in either order.
    for (QSysInfo::Endian host : {QSysInfo::LittleEndian, QSysInfo::BigEndian}) {
        // 12 bytes are one and a half doubles, 6 bytes one and a half indexes. The pointer is
        // valid in each case; the length alone decides, and 0 bytes also give an empty array.
        EXPECT_TRUE(LibraryRecords::hostOrderArray(storedValues.constData(), 12, 8, host).isEmpty());
        EXPECT_TRUE(LibraryRecords::hostOrderArray(storedIndexes.constData(), 6, 4, host).isEmpty());
        EXPECT_TRUE(LibraryRecords::hostOrderArray(storedValues.constData(), 0, 8, host).isEmpty());
    }
}

// Arrays of every length around the vector width of the swapping kernels (and
// around the length from which doubles are written past the cache, and a
// spectrum's length), each element against its own big-endian form, also read
// from a blob that starts at an odd address.
TEST(LibraryBlobs, StoredArraysOfAnyLengthTurnToHostOrder)
{
    // Lengths just below, at and just above the powers of two make the leftover elements after the
    // last full vector take every path, including arrays too short for a single vector.
    for (int n : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 1023, 1024, 1025, 2048, 2051}) {
        QByteArray stored8, host8, stored4, host4;
        for (int i = 0; i < n; ++i) {
            // All eight bytes of the base number differ, so swapped neighbours would show. Element
            // 0 is 0102030405060708, element 1 twice that plus one, 020406080A0C0E11; larger
            // products wrap around, which is defined for unsigned numbers.
            const quint64 bits = 0x0102030405060708ULL * quint64(i + 1) + quint64(i);
            const quint32 word = 0x01020304U * quint32(i + 1) + quint32(i);
            char be[8], le[8];
            qToBigEndian(bits, be);
            qToLittleEndian(bits, le);
            stored8.append(be, 8);
            host8.append(le, 8);
            // The buffers are used again: the 32-bit word fills the first four bytes, and only
            // those are appended.
            qToBigEndian(word, be);
            qToLittleEndian(word, le);
            stored4.append(be, 4);
            host4.append(le, 4);
        }
        EXPECT_EQ(LibraryRecords::hostOrderArray(stored8.constData(), stored8.size(), 8, QSysInfo::LittleEndian),
                  host8)
            << n << " doubles";
        EXPECT_EQ(LibraryRecords::hostOrderArray(stored4.constData(), stored4.size(), 4, QSysInfo::LittleEndian),
                  host4)
            << n << " indices";
        // Three bytes in front move the start of the doubles off their natural alignment, so the
        // reading must not assume aligned data.
        const QByteArray shifted = QByteArray(3, '\0') + stored8;
        EXPECT_EQ(LibraryRecords::hostOrderArray(shifted.constData() + 3, stored8.size(), 8, QSysInfo::LittleEndian),
                  host8)
            << n << " doubles at an odd address";
    }
}

// The double swap on its own, for lengths around its vector width, the length
// from which it writes past the cache (1,024 doubles) and a spectrum's, from and
// to addresses of every offset within a double: each element's bytes reversed,
// by a reversal written here byte by byte, and not a byte written outside the
// destination.
TEST(LibraryBlobs, DoubleSwapReversesEachElementAtAnyAlignment)
{
    // Length 0 is included: the swap must then write nothing at all.
    for (int n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 31, 32, 33, 1023, 1024, 1025, 1031, 2048, 2049, 4099}) {
        const int bytes = n * 8;
        // The 16 spare bytes leave room for the largest source offset, 8.
        std::vector<char> source(size_t(bytes) + 16);
        // 131 is odd, so any 256 bytes in a row are all different and a byte taken from the wrong
        // place nearby is noticed. The first two are 7 and 138.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = char((i * 131 + 7) & 0xff);
        for (int from : {0, 1, 3, 8}) {
            for (int to : {0, 1, 5, 8, 24, 40}) {
                const char guard = char(0x5a);
                // Each byte starts as the guard value, so a write outside the destination shows as
                // a change. The 128 spare bytes cover up to 63 for the alignment and up to 40 for
                // the offset, which leaves at least 25 behind the destination.
                std::vector<char> out(size_t(bytes) + 128, guard);
                // 64-byte alignment of the base, then the offset under test.
                char *base = out.data() + ((64 - (reinterpret_cast<quintptr>(out.data()) & 63)) & 63);
                // Makes sure that there are at least 8 guard bytes after the last double, or the
                // check behind the destination would have nothing to look at.
                ASSERT_LE(base + to + bytes + 8, out.data() + out.size());
                LibraryRecords::swapDoubles(source.data() + from, base + to, n);
                bool same = true;
                for (int e = 0; e < n && same; ++e)
                    for (int k = 0; k < 8; ++k)
                        if (base[to + e * 8 + k] != source[size_t(from + e * 8 + 7 - k)])
                            same = false;
                EXPECT_TRUE(same) << n << " doubles from offset " << from << " to offset " << to;
                bool untouched = true;
                // From the start of the buffer to the destination, including the bytes skipped for
                // the alignment.
                for (char *p = out.data(); p < base + to; ++p)
                    untouched = untouched && *p == guard;
                for (char *p = base + to + bytes; p < out.data() + out.size(); ++p)
                    untouched = untouched && *p == guard;
                EXPECT_TRUE(untouched) << n << " doubles from offset " << from << " to offset " << to;
            }
        }
    }
}


// Read in ranges of ids on several connections at once, the library gives the
// rows of one read through Qt's driver, in its order: ids with gaps, spectra of
// a category since deleted, arrays of odd lengths and none, for every number of
// readers and ranges as short as one row; and nothing inside a transaction,
// where only the transaction's own connection sees its rows.
TEST_F(LocalLibrary, ALibraryReadInRangesAtOnceGivesTheRowsOfOneRead)
{
    DbSQLiteHelper *store = manager->localStore();
    for (int i = 0; i < 37; ++i) {
        // The categories run from 1 to 9, of which 7 to 9 do not exist, so the fallback name is
        // needed within the ranges too. The lengths change from row to row: 1 point for i = 0, 8
        // for i = 1, never more than 40.
        QVariantMap record = storedSpectrum(QString("s%1").arg(i), 1 + i % 9, 1 + (i * 7) % 40);
        if (i % 5 == 0)
            record.remove("preintensity");
        record["uuid"] = QString::fromUtf8("名称 %1").arg(i);
        record["laserlevel"] = 0.5 * i;
        ASSERT_TRUE(store->insertSpectrum(record));
    }
    // Leaves gaps of one and of three ids, so a range of ids does not tell how many rows it holds.
    ASSERT_EQ(sql("delete from spectra where id in (3, 4, 5, 20, 36);"), "");
    const QList<QVariantMap> expected = rowsThroughQt(file, allSpectraThroughQt(), {}, true);
    // 37 inserted, 5 deleted. The limits tried further down depend on this 32.
    ASSERT_EQ(expected.size(), 32);

    // Lists the ids in the order of the result; the ranges to be shared out are taken from it.
    const QString keys = QStringLiteral("SELECT spectra.id FROM spectra ORDER BY spectra.id DESC");
    // The first value bound is the upper end of a range and the second the lower, in keeping with
    // the descending order. Both ends belong to the range.
    const QString range = QString(allSpectraThroughQt())
                              .replace(" ORDER BY", " WHERE spectra.id <= ? AND spectra.id >= ? ORDER BY");
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "ranges");
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    {
        // The readers live in an inner scope so that they and the query are gone before db is
        // closed; the handle belongs to db and must not be used after that.
        SqliteRows::RangeReaders readers;
        auto *handle = SqliteRows::handleOf(db);
        ASSERT_NE(handle, nullptr);
        for (int threads : {2, 3, 4}) {
            // 16 is the largest minimum that can still be shared here: 32 rows make exactly two
            // ranges of 16.
            for (int shortest : {1, 5, 16}) {
                SCOPED_TRACE(testing::Message() << threads << " readers, ranges of at least " << shortest);
                QList<QVariantMap> rows;
                ASSERT_TRUE(readers.select(handle, keys, range, true, &rows, threads, shortest));
                expectSameRows(rows, expected);
            }
        }
        // Too few rows to share, and a transaction of db's own: db reads alone.
        QList<QVariantMap> rows;
        // Two ranges of 17 would need 34 rows, and there are 32. The false return tells the caller
        // to read on its own connection.
        EXPECT_FALSE(readers.select(handle, keys, range, true, &rows, 4, 17));
        ASSERT_TRUE(db.transaction());
        QSqlQuery insert(db);
        // The row is visible to db alone. Readers on other connections would miss it, so sharing
        // the read would give a wrong list; select refuses instead.
        ASSERT_TRUE(insert.exec("insert into spectra (name) values ('uncommitted')"));
        EXPECT_FALSE(readers.select(handle, keys, range, true, &rows, 4, 1));
        EXPECT_TRUE(rows.isEmpty());
        ASSERT_TRUE(db.rollback());
        // A statement SQLite refuses gives nothing either: its caller reports Qt's error.
        EXPECT_FALSE(readers.select(handle, keys, QString(range).replace("spectra.name", "spectra.nothing"), true,
                                    &rows, 4, 1));
        EXPECT_TRUE(rows.isEmpty());
        // After the readers were closed they open again.
        readers.close();
        ASSERT_TRUE(readers.select(handle, keys, range, true, &rows, 3, 1));
        expectSameRows(rows, expected);
        // A reader's thread ends once it has had nothing to read for a while, and the next read
        // starts it again: a program that read its library once holds no idle threads.
        readers.setIdleEnd(std::chrono::milliseconds(50));
        // Linux lists each thread of the process as a folder here, which counts the threads from
        // outside, independent of what the readers report about themselves.
        const auto threadsOfThisProcess = [] { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
        const int before = threadsOfThisProcess();
        // The second round begins after the threads have ended, so it shows that they are started
        // again and then end once more.
        for (int round = 0; round < 2; ++round) {
            rows.clear();
            ASSERT_TRUE(readers.select(handle, keys, range, true, &rows, 4, 1));
            expectSameRows(rows, expected);
            // Polls until both counts are down and returns at once when they are; the 60 seconds
            // are a limit for a slow machine, not a fixed wait.
            EXPECT_TRUE(QTest::qWaitFor([&] { return readers.threadsRunning() == 0 && threadsOfThisProcess() <= before; },
                                        60000))
                << readers.threadsRunning() << " threads of the readers, " << threadsOfThisProcess() << " in all, "
                << before << " before";
        }
    }
    db.close();
    // removeDatabase wants no object left that refers to the connection, so the variable is
    // emptied first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("ranges");

    // The library's own read of a library long enough to share, whatever the processors.
    ASSERT_TRUE(store->transaction());
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(store->insertSpectrum(storedSpectrum(QString("long%1").arg(i), 1 + i % 8, 3)));
    // The reference below reads on a connection of its own and sees committed rows alone, so the
    // commit has to come first.
    ASSERT_TRUE(store->commit());
    expectSameRows(store->queryAllSpectra(), rowsThroughQt(file, allSpectraThroughQt(), {}, true));
}

// The whole library is kept between calls while the file is unchanged (the very
// same rows), and read again after any change, whoever made it.
TEST_F(LocalLibrary, AllSpectraAreKeptUntilTheFileChanges)
{
    // Asks whether the rows are the same objects in memory and not just equal ones, which is how a
    // kept list is told from one read again. Empty lists count as different, since they have no
    // row that could prove it.
    auto sameRows = [](const QList<QVariantMap> &a, const QList<QVariantMap> &b) {
        if (a.size() != b.size() || a.isEmpty())
            return false;
        for (int i = 0; i < a.size(); ++i)
            if (!a[i].isSharedWith(b[i]))
                return false;
        return true;
    };
    ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("a", 1)));
    QList<QVariantMap> before = manager->getAllSpectra();
    ASSERT_EQ(before.size(), 1);
    QList<QVariantMap> now = manager->getAllSpectra();
    EXPECT_TRUE(sameRows(before, now));
    // queryAllSpectra reads the file on each call and so can serve below as the measure of what
    // the kept list should hold.
    EXPECT_FALSE(sameRows(before, manager->localStore()->queryAllSpectra())) << "a plain read is fresh";

    struct Change
    {
        const char *what;
        std::function<void()> make;
        // Rows expected after the change. The cases run in order on one library, so each number
        // builds on the one before: 1 at the start, then 2, 2, 1, 2, 2, 2, 2.
        int rows;
    };
    const Change changes[] = {
        {"insert", [&] { ASSERT_TRUE(manager->insertSpectrum(storedSpectrum("b", 1))); }, 2},
        {"update", [&] {
             QVariantMap r = manager->getAllSpectra()[0];
             r["name"] = "renamed";
             ASSERT_TRUE(manager->updateSpectrum(r));
         }, 2},
        {"delete", [&] { ASSERT_TRUE(manager->deleteSpectrum(manager->getAllSpectra()[0]["id"].toInt())); }, 1},
        {"another process", [&] { sql("insert into spectra (name, cateid) values ('c', 1);"); }, 2},
        {"a transaction rolled back", [&] {
             // The list is read once in the middle of the transaction, so the three rows seen
             // there must not be kept after the rollback.
             DbSQLiteHelper *store = manager->localStore();
             ASSERT_TRUE(store->transaction());
             ASSERT_TRUE(store->insertSpectrum(storedSpectrum("gone", 1)));
             EXPECT_EQ(manager->getAllSpectra().size(), 3); // seen inside the transaction
             ASSERT_TRUE(store->rollback());
         }, 2},
        {"a category renamed", [&] {
             // No spectrum is touched, but the rows carry the category's name from the join, so
             // they are out of date all the same.
             ASSERT_TRUE(manager->execUpdateSql("update category set name = ? where id = 1", {QString("renamed")}));
         }, 2},
        {"opened again", [&] {
             // A list kept from before the closing must not be carried over into the newly opened
             // library.
             manager->closeDatabase();
             ASSERT_TRUE(manager->login("", "", ""));
         }, 2},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        // Holding the old list keeps its rows in memory, so newly read rows cannot land at the
        // same address and pass for the old ones.
        before = manager->getAllSpectra();
        c.make();
        now = manager->getAllSpectra();
        // Holds also where the values end up as they were, as after the rollback: the rows are
        // read again rather than trusted.
        EXPECT_FALSE(sameRows(before, now));
        EXPECT_EQ(now.size(), c.rows);
        expectSameRows(now, manager->localStore()->queryAllSpectra());
        // Reading again must also renew what is kept, or each later call would go to the file.
        EXPECT_TRUE(sameRows(now, manager->getAllSpectra())) << "kept again";
    }
    // Another thread reads afresh, the library as it is.
    QList<QVariantMap> elsewhere;
    std::thread reader([&] { elsewhere = manager->getAllSpectra(); });
    // Waiting for the thread to end comes before elsewhere is read, so the list needs no lock.
    reader.join();
    // Equal values but not the same row objects: the other thread did not get the list that is
    // kept for this one.
    EXPECT_FALSE(sameRows(elsewhere, manager->getAllSpectra()));
    expectSameRows(elsewhere, manager->getAllSpectra());
}
