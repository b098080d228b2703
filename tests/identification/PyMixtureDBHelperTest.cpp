// The mixture feature database: a real SQLite file whose schema the test
// makes with the sqlite3 tool (the program never creates it), read back with
// the same tool.
#include "identification/service/PyMixtureDBHelper.h"

#include "LibraryTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QThread>

namespace {

const char *schema = "CREATE TABLE substance (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT);"
                     "CREATE TABLE feature (id INTEGER PRIMARY KEY AUTOINCREMENT, laserLevel INTEGER,"
                     " laserWave INTEGER, intgrTime INTEGER, featureStart REAL, featureEnd REAL,"
                     " featureData BLOB, info TEXT);"
                     "CREATE TABLE featureCombination (id INTEGER PRIMARY KEY AUTOINCREMENT, substanceId INTEGER,"
                     " featureId INTEGER);";

// The helper is a process-wide single instance that opens its file once and keeps that state, so
// it is dropped both before and after each test. Without the reset a test would go on with the
// connection, or the failed opening, of the test before it. The fresh application directory gives
// each test its own path, at which no database exists until createDatabase runs.
class PyMixtureDBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PyMixtureDBHelper::resetInstance();
        appDir = LibraryTestSupport::freshApplicationDir();
        file = appDir + "/PyService/db/speclib-feature-mix.db";
    }
    void TearDown() override { PyMixtureDBHelper::resetInstance(); }

    // Has to run before the test's first instance(), because the helper looks for the file then
    // and a missing one leaves it unopened. The extra SQL is run after the schema in the same
    // call, so it can fill the tables. A failed ASSERT_TRUE returns from this function only; the
    // calling test goes on and fails at its own checks.
    void createDatabase(const QString &extraSql = QString())
    {
        QDir().mkpath(appDir + "/PyService/db");
        bool ok = false;
        LibraryTestSupport::sqlite3(file, QString::fromLatin1(schema) + extraSql, &ok);
        ASSERT_TRUE(ok);
    }
    // Reads through the outside tool, so a check does not rest on the helper's own reading code.
    // Trimming removes the line end after the last row, while several rows stay separated by "\n".
    QString sql(const QString &text) { return LibraryTestSupport::sqlite3(file, text).trimmed(); }

    QString appDir;
    QString file;
};

} // namespace

TEST_F(PyMixtureDBTest, OpensAnExistingFileOnce)
{
    createDatabase();
    PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
    EXPECT_TRUE(db->opened);
    EXPECT_EQ(db->path(), QDir(appDir).filePath("PyService/db/speclib-feature-mix.db"));
    // QSqlDatabase keeps its connections in a list by name for the whole process, so the name
    // alone shows that the helper has registered one.
    EXPECT_TRUE(QSqlDatabase::contains("connection_21FDF9FC-4E2E-4C09-8AD9-0246DD455976"));
    // Removing the file later is not noticed.
    QFile::remove(file);
    EXPECT_TRUE(PyMixtureDBHelper::instance()->opened);
}

TEST_F(PyMixtureDBTest, MissingFileIsReportedAndInsertsFail)
{
    // The capture has to exist before instance(), since the missing file is reported during that
    // call.
    MessageCapture log;
    PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
    EXPECT_FALSE(db->opened);
    EXPECT_TRUE(log.contains(QString::fromUtf8("混合物数据库不存在。")));
    FeaturePeak feature;
    feature.data = {1.0};
    // An unopened helper still accepts calls: inserts answer -1, which cannot be mistaken for a
    // new row's id, and reads answer with an empty list or string.
    EXPECT_EQ(db->insertSubstance("A"), -1);
    EXPECT_EQ(db->insertFeaturePeak(1, 785, 100, feature), -1);
    EXPECT_EQ(db->insertFeatureCombination(1, 1), -1);
    EXPECT_TRUE(db->getFeaturePeaks(10, 0).isEmpty());
    EXPECT_TRUE(db->getSubstanceNameFormDBIDs({1}).isEmpty());
    EXPECT_EQ(db->getSubstanceNameFormDBID(1), QString());
    // The labels are matched letter for letter, so their spelling has to follow the helper's log
    // text.
    for (const char *label : {"insertSubstance faild:", "insertFeaturePeak faild:", "insertFeatureCombination faild:",
                              "getFeaturePeaks faild:", "getSubstanceNameFormDBIDs faild:",
                              "getSubstanceNameFormDBID faild:"})
        EXPECT_TRUE(log.contains(label)) << label;
    // Nothing was created on disk.
    EXPECT_FALSE(QFile::exists(file));
}

// Values are stored as IEEE 754 doubles with the most significant byte first, whatever the
// machine's own order. 1.0 is 3FF0000000000000; written little-endian it would read
// 000000000000F03F.
TEST_F(PyMixtureDBTest, FeatureBlobIsBigEndian)
{
    createDatabase();
    PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
    FeaturePeak feature;
    feature.startShift = 1001.5;
    feature.endShift = 1010.25;
    feature.data = {1.0};
    feature.info = QString::fromUtf8("备注");
    const int id = db->insertFeaturePeak(3, 785, 200, feature);
    ASSERT_GT(id, 0);
    // The insert leaves the caller's feature as it was; the new id comes back only as the return
    // value.
    EXPECT_EQ(feature.id, -1);
    // hex() turns the blob into text that can be compared, and the tool separates columns with
    // "|".
    EXPECT_EQ(sql(QString("SELECT hex(featureData), laserLevel, laserWave, intgrTime, featureStart, featureEnd, info "
                          "FROM feature WHERE id=%1;")
                      .arg(id)),
              QString::fromUtf8("3FF0000000000000|3|785|200|1001.5|1010.25|备注"));
    EXPECT_EQ(PyMixtureDBHelper::featureBlob({1.0, -2.5}).toHex().toUpper(), "3FF0000000000000C004000000000000");
}

// A blob counts only as a whole number of 8-byte doubles. The 12 bytes of the first row give no
// data at all, not the one double that would fit; 16 bytes give two values, and NULL gives none.
// The row itself is returned in all three cases.
TEST_F(PyMixtureDBTest, BlobLengthsReadBack)
{
    createDatabase("INSERT INTO feature (id, featureStart, featureEnd, featureData, info) VALUES"
                   " (1, 100.0, 110.0, X'3FF000000000000000000000', 'twelve'),"
                   " (2, 200.0, 210.0, X'3FF0000000000000C004000000000000', 'sixteen'),"
                   " (3, 300.0, 310.0, NULL, 'none');");
    const QList<FeaturePeak> peaks = PyMixtureDBHelper::instance()->getFeaturePeaks(10, 0);
    ASSERT_EQ(peaks.size(), 3);
    EXPECT_TRUE(peaks[0].data.isEmpty());
    EXPECT_EQ(peaks[1].data, (QVector<double>{1.0, -2.5}));
    EXPECT_TRUE(peaks[2].data.isEmpty());
    EXPECT_EQ(peaks[1].id, 2);
    EXPECT_EQ(peaks[1].startShift, 200.0);
    EXPECT_EQ(peaks[1].endShift, 210.0);
    EXPECT_EQ(peaks[1].info, "sixteen");
    for (const FeaturePeak &p : peaks) {
        // The table has no columns for the indices or the peak shift, so a feature read back keeps
        // the defaults for them.
        EXPECT_EQ(p.startIndex, -1);
        EXPECT_EQ(p.peakIndex, -1);
        EXPECT_EQ(p.endIndex, -1);
        EXPECT_EQ(p.peakShift, 0.0);
    }
    const FeaturePeak fresh;
    EXPECT_EQ(fresh.id, -1);
    EXPECT_EQ(fresh.startShift, 0.0);
    EXPECT_EQ(fresh.endShift, 0.0);
    EXPECT_TRUE(fresh.info.isEmpty());
}

// The arguments are page size and page number, counted from 0. Page 2 of size 10 skips 20 rows and
// gives f20 to f29, page 3 holds the remaining five of the 35, and page 4 lies past the end.
TEST_F(PyMixtureDBTest, PagesOfFeatures)
{
    QString rows = "INSERT INTO feature (id, featureStart, featureEnd, info) VALUES ";
    for (int i = 0; i < 35; ++i)
        rows += QString("%1(%2, %3, %4, 'f%5')").arg(i ? "," : "").arg(i + 1).arg(i).arg(i + 1).arg(i);
    createDatabase(rows + ";");
    PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
    const QList<FeaturePeak> page2 = db->getFeaturePeaks(10, 2);
    ASSERT_EQ(page2.size(), 10);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(page2[k].info, QString("f%1").arg(20 + k));
    EXPECT_EQ(db->getFeaturePeaks(10, 3).size(), 5);
    EXPECT_TRUE(db->getFeaturePeaks(10, 4).isEmpty());
}

TEST_F(PyMixtureDBTest, SubstanceNames)
{
    createDatabase("INSERT INTO substance (id, name) VALUES (3, 'A'), (5, 'B'), (7, 'C');");
    PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
    // The id 5 asked for twice gives "B" once, and the names follow the ids in the table, 3 before
    // 5, not the order of the request.
    EXPECT_EQ(db->getSubstanceNameFormDBIDs({5, 3, 5}), (QStringList{"A", "B"}));
    // An unknown id adds no placeholder to the list, so names cannot be matched to the requested
    // ids by position.
    EXPECT_EQ(db->getSubstanceNameFormDBIDs({9}), QStringList());
    EXPECT_EQ(db->getSubstanceNameFormDBID(7), "C");
    EXPECT_EQ(db->getSubstanceNameFormDBID(8), QString());
    // No ids: the database is not touched (a removed file is not re-created by an open).
    QFile::remove(file);
    EXPECT_TRUE(db->getSubstanceNameFormDBIDs({}).isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PyMixtureDBTest, InsertsReturnNewIdsAndBindText)
{
    createDatabase();
    PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
    // Holds both kinds of quote and a statement end. Only a bound value comes back unchanged;
    // pasted into the SQL text, the apostrophe would end the literal early.
    const QString tricky = "O'Brien\"; DROP TABLE substance; --";
    const int a = db->insertSubstance(tricky);
    const int b = db->insertSubstance(QString::fromUtf8("乙醇"));
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    // Ids are counted per table, so the first pair gets 1 although two substances exist. No
    // feature 42 is needed, because the schema declares no foreign keys.
    EXPECT_EQ(db->insertFeatureCombination(a, 42), 1);
    EXPECT_EQ(sql("SELECT name FROM substance ORDER BY id;"), tricky + "\n" + QString::fromUtf8("乙醇"));
    EXPECT_EQ(sql("SELECT substanceId || ',' || featureId FROM featureCombination;"), QString("%1,42").arg(a));
}

// Qt allows a database connection to be used only in the thread that made it, so the instance
// created here has to read through a second connection when the worker calls it.
TEST_F(PyMixtureDBTest, AnotherThreadUsesAConnectionOfItsOwn)
{
    createDatabase("INSERT INTO feature (featureStart, featureEnd, info) VALUES (1, 2, 'x');");
    PyMixtureDBHelper *db = PyMixtureDBHelper::instance();
    QList<FeaturePeak> read;
    QThread *worker = QThread::create([db, &read] { read = db->getFeaturePeaks(10, 0); });
    worker->start();
    // wait() joins the worker, so `read` can be looked at afterwards without a lock, and the
    // thread has ended before it is deleted.
    ASSERT_TRUE(worker->wait(30000));
    delete worker;
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].info, "x");
}
