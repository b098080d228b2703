// The two Raman searches run by the panel: the shared frame (library of the
// running mode, empty-library message, progress, display) and an end-to-end
// run over a real library file; the cloud search of the network library
// showing its answer on the panel.
#include "LibraryPanelFixture.h"
#include "PanelFixture.h"
#include "SearchTestSupport.h"

#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "library/LibraryNetworkViews.h"
#include "library/DbSQLiteHelper.h"
#include "FakeLibraryServer.h"
#include "ui/widgets/GradeProgressBar.h"
#include "identification/search/HqiLibrarySearch.h"
#include "identification/search/HqiScorer.h"
#include "library/NetworkLibraryProtocol.h"
#include "identification/search/SamplePeaks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTableWidget>

#include <cmath>

using namespace SearchTestSupport;

namespace {

using LibraryPanelFixture::ramanAxis;
using LibraryPanelFixture::storedRecord;

// The peak centres of synthetic substance k (deterministic).
QVector<double> centresOf(int k)
{
    // The seed depends on k alone, so each call with the same k gives the same centres, and a test
    // can rebuild a substance's spectrum without keeping its list.
    QRandomGenerator generator{quint32(1000 + k)};
    QVector<double> centres;
    // Gives 3 to 5 peaks: k = 7 has 3 + 1 = 4. bounded(1480) yields 0 to 1479, so the centres are
    // whole numbers from 260 to 1739.
    const int count = 3 + k % 3;
    for (int i = 0; i < count; ++i)
        centres << 260.0 + generator.bounded(1480);
    return centres;
}

using SearchRunTest = LibraryPanelTest;

} // namespace

TEST_F(SearchRunTest, EmptyLibraryShowsTheFailureUnlessServing)
{
    struct Case
    {
        bool server, connected;
        int prompts;
    };
    // The message is held back only when the program is a server and a client is connected; either
    // one alone still shows it.
    const Case cases[] = {{false, false, 1}, {true, false, 1}, {false, true, 1}, {true, true, 0}};
    for (const Case &c : cases) {
        for (int id : {0, 1}) {
            prompter.prompts.clear();
            remoteServer = c.server;
            remoteConnected = c.connected;
            SearchResultWidget panel(hosts(), 0);
            // Old results and a label text are planted to show what a search without a library
            // touches: the results are emptied, the label stays, and no progress is sent.
            panel.results = {QVariantMap{{"name", "old"}}};
            panel.findChild<QLabel *>("resultLabel")->setText("before");
            panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(id);
            panel.search(1);
            ASSERT_EQ(prompter.prompts.size(), c.prompts) << id;
            if (c.prompts) {
                EXPECT_EQ(prompter.prompts[0].kind, "information");
                EXPECT_EQ(prompter.prompts[0].title, QString::fromUtf8("失败"));
                EXPECT_EQ(prompter.prompts[0].text, QString::fromUtf8("没有找到任何标准库图谱"));
            }
            EXPECT_TRUE(panel.results.isEmpty());
            EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), "before");
            EXPECT_TRUE(progress.isEmpty());
        }
    }
    // Without any library at all the same message is shown.
    remoteServer = remoteConnected = false;
    // The fake library source answers a null library with an empty list, so the panel takes the
    // same path as for a library without records.
    library = nullptr;
    prompter.prompts.clear();
    SearchResultWidget panel(hosts(), 0);
    panel.search(1);
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8("没有找到任何标准库图谱")});
}

TEST_F(SearchRunTest, HqiFrame)
{
    addSubstance("one", {500, 900});
    addSubstance("two", {700, 1300});
    // The sample has exactly the peaks of "one" and none of "two", so one record reaches 100 and
    // the other stays out at a threshold of 80.
    sampleX = ramanAxis;
    sampleY = lorentzians(ramanAxis, {500, 900});
    grade = 8.0;
    SearchResultWidget panel(hosts(), 0);
    panel.findChild<QLineEdit *>("thresholdEdit")->setText("80");
    panel.findChild<QLineEdit *>("maxResultsEdit")->setText("2");
    ASSERT_TRUE(panel.search(1));
    // Two records give 0 and 50, and 100 follows once the search is done.
    EXPECT_EQ(progress, (QVector<int>{0, 50, 100}));
    EXPECT_EQ(libraryPageSwitches, 1);
    ASSERT_EQ(panel.results.size(), 1);
    EXPECT_EQ(panel.results[0]["name"].toString(), "one");
    EXPECT_EQ(panel.results[0]["purity"].toInt(), 100);
    EXPECT_DOUBLE_EQ(panel.results[0]["fcorr"].toDouble(), 100.0);
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), "one 100%");
    EXPECT_EQ(panel.findChild<QTableWidget *>("resultTable")->rowCount(), 1);
    // The HQI search keeps a copy of the sample on the panel and switches to the library page; the
    // reverse search in the next test does neither.
    EXPECT_EQ(panel.sampleX, sampleX);
    EXPECT_EQ(panel.sampleY, sampleY);
    // The panel holds the whole library, not just the hits. Scores are added to the hits' own
    // maps, so they must not show up in these records.
    ASSERT_EQ(panel.libraryRecords.size(), 2);
    for (const QVariantMap &r : panel.libraryRecords)
        EXPECT_FALSE(r.contains("fcorr")) << "only the hits carry their scores";
    EXPECT_EQ(panel.findChild<GradeProgressBar *>("gradeBar")->grade(), 8.0);

    // A maximum of 0 lists nothing: the label says "未知".
    panel.findChild<QLineEdit *>("maxResultsEdit")->setText("0");
    // The search itself still runs with a maximum of 0. Only the list of hits is empty, and the
    // label is rewritten, unlike after an empty library.
    panel.search(1);
    EXPECT_TRUE(panel.results.isEmpty());
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), QString::fromUtf8("未知"));
}

TEST_F(SearchRunTest, ReverseFrame)
{
    addSubstance("three of four", {500, 830, 1150, 1700});
    addSubstance("all three", {500, 830, 1150});
    addSubstance("none", {300});
    sampleX = ramanAxis;
    sampleY = lorentzians(ramanAxis, {500, 830, 1150});
    // The shares below hold only if the peak finder sees exactly these three peaks, so this is
    // settled before the panel is involved.
    ASSERT_EQ(samplePeakIndices(sampleY).size(), 3);
    SearchResultWidget panel(hosts(), 0);
    panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(1);
    panel.findChild<QLineEdit *>("maxResultsEdit")->setText("5");
    ASSERT_TRUE(panel.search(1));
    // Integer division gives 0, 33 and 66 for three records, then 100 at the end.
    EXPECT_EQ(progress, (QVector<int>{0, 33, 66, 100}));
    EXPECT_EQ(libraryPageSwitches, 0);
    EXPECT_TRUE(panel.sampleX.isEmpty());
    QStringList names;
    for (const QVariantMap &r : panel.results)
        names << r["name"].toString();
    // "none" has its only peak at 300, far from the sample's, and is dropped with score 0 although
    // the maximum of 5 leaves room for it.
    EXPECT_EQ(names, (QStringList{"all three", "three of four"}));
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), "all three 100%");
    // Column 1 shows the purity, which is 100 for each hit of this search, and not the score: this
    // row scored 75.
    EXPECT_EQ(panel.findChild<QTableWidget *>("resultTable")->item(1, 1)->text(), "100.0%");

    panel.findChild<QLineEdit *>("maxResultsEdit")->setText("1");
    // Swapping 1150 for 1700 turns the order round. "three of four" now has 500, 830 and 1700
    // confirmed, 3 / 4 = 75 %, while "all three" keeps only 2 / 3.
    sampleY = lorentzians(ramanAxis, {500, 830, 1700});
    panel.search(1);
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), "three of four 75%");

    // A tolerance that is no number: the message, nothing else.
    progress.clear();
    panel.findChild<QLineEdit *>("toleranceEdit")->setText("abc");
    panel.search(1);
    EXPECT_EQ(prompter.titles(), QStringList{QString::fromUtf8("错误")});
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8("容差范围输入错误")});
    // The old results are cleared before the tolerance is checked, but the label keeps the text of
    // the last finished search.
    EXPECT_TRUE(panel.results.isEmpty());
    EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), "three of four 75%");
    EXPECT_TRUE(progress.isEmpty());

    // Serving a remote client: silent.
    remoteServer = remoteConnected = true;
    // The tolerance still reads "abc", so this would prompt again if nobody were served; the count
    // stays at the one message from before.
    panel.search(1);
    EXPECT_EQ(prompter.prompts.size(), 1);
}

// 50 substances in a real "speclib.db"; a noisy measurement of one of them is
// named first by the HQI search.
TEST_F(SearchRunTest, HqiFindsTheMeasuredSubstanceInAFiftyRecordLibrary)
{
    for (int k = 0; k < 50; ++k)
        addSubstance(QString("substance-%1").arg(k), centresOf(k));
    ASSERT_EQ(manager->getAllSpectra().size(), 50);
    for (int target : {7, 23, 41}) {
        // A fixed seed per target makes the noise the same on each run, so the expected hit does
        // not depend on chance.
        QRandomGenerator noise{quint32(target)};
        sampleX = ramanAxis;
        sampleY = lorentzians(ramanAxis, centresOf(target));
        // Adds an offset of 40 and noise within 75 either way, so each point moves by -35 to +115.
        for (double &v : sampleY)
            v += 150.0 * (noise.generateDouble() - 0.5) + 40.0;
        progress.clear();
        SearchResultWidget panel(hosts(), 0);
        panel.findChild<QLineEdit *>("maxResultsEdit")->setText("3");
        // With a threshold of 0 weaker hits are listed too, which gives the check of the
        // descending order something to compare.
        panel.findChild<QLineEdit *>("thresholdEdit")->setText("0");
        ASSERT_TRUE(panel.search(1));
        ASSERT_FALSE(panel.results.isEmpty());
        EXPECT_EQ(panel.results[0]["name"].toString(), QString("substance-%1").arg(target));
        EXPECT_GT(panel.results[0]["fcorr"].toDouble(), 90.0);
        for (int i = 1; i < panel.results.size(); ++i)
            EXPECT_LE(panel.results[i]["fcorr"].toDouble(), panel.results[i - 1]["fcorr"].toDouble());
        // One step for each of the 50 records and the closing 100.
        EXPECT_EQ(progress.size(), 51);
        EXPECT_EQ(progress.last(), 100);
    }
}

TEST_F(SearchRunTest, CloudSearchFillsThePanel)
{
    FakeLibraryServer server;
    ASSERT_TRUE(server.isRunning());
    // The client holds a pointer to the views, so they are declared first and destroyed after it.
    LibraryNetworkViews views;
    DbNetworkHelper client(&views);
    server.answer("/api/login", QJsonObject{{"resultCode", 1}, {"data", "tok-1"}});
    server.answer("/api/categorysync", QJsonObject{{"resultCode", 1}, {"data", QJsonArray()}});
    server.answer("/api/getyunsearchlist", QJsonObject{{"resultCode", 1}, {"data", QJsonArray()}});
    ASSERT_TRUE(client.login(server.address(), "u", "p"));
    server.answer("/api/yunsearch",
                  QJsonObject{{"resultCode", 1},
                              {"data", QJsonArray{QJsonObject{{"name", QString::fromUtf8("乙醇")}, {"corrcoef", 91.234}},
                                                  QJsonObject{{"name", QString::fromUtf8("甲醇")}, {"corrcoef", 70.0}}}}});
    {
        SearchResultWidget panel(hosts(), 0);
        panel.registerForCloudSearch(views);
        // Set to 2 so that the change is visible: the cloud answer puts the choice back to 0 and
        // switches automatic detection off.
        panel.findChild<QComboBox *>("algorithmCombo")->setCurrentIndex(2);
        panel.findChild<QLineEdit *>("thresholdEdit")->setText("75");
        client.cloudSearch(client.buildSearchRequest());
        EXPECT_EQ(panel.findChild<QComboBox *>("algorithmCombo")->currentIndex(), 0);
        EXPECT_FALSE(panel.findChild<QCheckBox *>("autoDetectCheck")->isChecked());
        // The answer holds two substances, but 70.0 lies under the threshold of 75, so the panel
        // filters what the server sends. The label rounds 91.234 to two decimals, while the
        // table's second column shows the purity.
        ASSERT_EQ(panel.findChild<QTableWidget *>("resultTable")->rowCount(), 1);
        EXPECT_EQ(panel.findChild<QTableWidget *>("resultTable")->item(0, 0)->text(), QString::fromUtf8("乙醇"));
        EXPECT_EQ(panel.findChild<QTableWidget *>("resultTable")->item(0, 1)->text(), "100.0%");
        EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), QString::fromUtf8("乙醇 91.23%"));
        EXPECT_EQ(server.requestsTo("/api/yunsearch").size(), 1);
    }
    // The panel is gone: the next answer reaches no view and nothing breaks.
    client.cloudSearch(client.buildSearchRequest());
    // The request was still sent, so the client does not need a registered panel to search.
    EXPECT_EQ(server.requestsTo("/api/yunsearch").size(), 2);

    // A correlation coefficient is shown as the percentage it is: 0.9345 is 93.45 %, and -0.5 is -50 %.
    const struct
    {
        // Sizes up to 1 are taken as fractions and multiplied by 100, with 1.0 itself giving 100
        // %; 88.5 already is a percentage and stays. Trailing zeros are not shown.
        double corrcoef;
        const char *shown;
    } scores[] = {{0.9345, "93.45%"}, {1.0, "100%"}, {0.05, "5%"}, {-0.5, "-50%"}, {88.5, "88.5%"}};
    for (const auto &c : scores) {
        SCOPED_TRACE(c.corrcoef);
        server.answer("/api/yunsearch",
                      QJsonObject{{"resultCode", 1},
                                  {"data", QJsonArray{QJsonObject{{"name", QString::fromUtf8("乙醇")}, {"corrcoef", c.corrcoef}}}}});
        SearchResultWidget panel(hosts(), 0);
        panel.registerForCloudSearch(views);
        // The lowest threshold is needed for the negative row: -50 would fall under a threshold of
        // 0 and the label would not name the substance.
        panel.findChild<QLineEdit *>("thresholdEdit")->setText("-100");
        client.cloudSearch(client.buildSearchRequest());
        EXPECT_EQ(panel.findChild<QLabel *>("resultLabel")->text(), QString::fromUtf8("乙醇 ") + c.shown);
    }
}

// The HQI search keeps the library's matrix while the library hands out the same
// records: a later search makes no rows for records it already holds and scores
// as the records scored one by one; a changed library makes its rows again and is found.
TEST_F(SearchRunTest, HqiSearchKeepsTheLibraryMatrixUntilTheLibraryChanges)
{
    for (int k = 0; k < 12; ++k)
        addSubstance(QString("substance-%1").arg(k), centresOf(k));
    // One object serves all the runs, since the matrix lives in it; a new one per run would make
    // its rows afresh each time.
    HqiLibrarySearch search;
    QList<QVariantMap> records;
    // Searches the library as the panel does; the number of records that passed the pre-test.
    auto run = [&](const QVector<double> &y, QList<QVariantMap> *hits) {
        // Fetched again for each run, as the panel does, and kept outside the lambda so that the
        // checks after a run see the list it worked on.
        records = manager->getAllSpectra();
        QVector<double> scores;
        *hits = search.search(records, ramanAxis, y, 0, 3, {}, &scores);
        // Scores each record alone as the reference for the matrix result. The two ways may round
        // differently, hence the margin of 1e-9 instead of equality.
        const HqiScorer alone(ramanAxis, y, samplePeakIndices(y), 10.0);
        // There is one score per record, in the records' order, including those the pre-test
        // turned away.
        EXPECT_EQ(scores.size(), records.size());
        int scored = 0;
        for (int i = 0; i < records.size() && i < scores.size(); ++i) {
            const QVariantMap &r = records.at(i);
            EXPECT_FALSE(r.contains("fcorr")) << "the library's records are left as they are";
            const HqiScorer::Result single = alone.score(r);
            EXPECT_NEAR(scores[i], single.score, 1e-9);
            // The comparison adds 1 for a record that went through to scoring and 0 for the
            // others, so the count can be held against the rows made.
            scored += single.stage == HqiScorer::Scored;
        }
        // The hits carry their scores, in order, as the records scored one by one.
        double previous = 100.0;
        for (const QVariantMap &hit : *hits) {
            EXPECT_TRUE(hit.contains("fcorr"));
            EXPECT_NEAR(hit["fcorr"].toDouble(), alone.score(hit).score, 1e-9);
            EXPECT_LE(hit["fcorr"].toDouble(), previous);
            previous = hit["fcorr"].toDouble();
        }
        return scored;
    };
    // A sample holding every substance's peaks passes every record's pre-test.
    auto everything = [&](int count) {
        // The weights run from 0.5 for k = 0 to 0.94 for k = 11, so all the peaks are present at
        // differing heights.
        QVector<double> y(ramanAxis.size(), 0.0);
        for (int k = 0; k < count; ++k) {
            const QVector<double> one = lorentzians(ramanAxis, centresOf(k));
            for (int i = 0; i < y.size(); ++i)
                y[i] += (0.5 + 0.04 * k) * one[i];
        }
        return y;
    };
    // ASSERT_FALSE leaves only this lambda, which protects hits[0] from an empty list but does not
    // stop the test.
    auto expectFirst = [](const QList<QVariantMap> &hits, const QString &name) {
        ASSERT_FALSE(hits.isEmpty());
        EXPECT_EQ(hits[0]["name"].toString(), name);
        EXPECT_DOUBLE_EQ(hits[0]["fcorr"].toDouble(), 100.0);
        EXPECT_EQ(hits[0]["purity"].toInt(), 100);
    };
    QList<QVariantMap> hits;
    const int firstScored = run(lorentzians(ramanAxis, centresOf(4)), &hits);
    expectFirst(hits, "substance-4");
    // Rows are made on demand: only the records that passed the pre-test for this sample have one
    // so far.
    EXPECT_EQ(search.rowsMade(), firstScored);
    ASSERT_EQ(run(everything(12), &hits), 12);
    // rowsMade() counts over the object's whole life. The total of 12 means the second search made
    // only the rows that were missing and kept the first ones.
    EXPECT_EQ(search.rowsMade(), 12);
    for (int target : {9, 2, 4}) {
        run(lorentzians(ramanAxis, centresOf(target)), &hits);
        expectFirst(hits, QString("substance-%1").arg(target)); // by the product, still exactly 100
        EXPECT_EQ(search.rowsMade(), 12) << "an unchanged library makes no rows";
    }

    // A new substance: the library is read again, its rows made again, and the new one is found.
    addSubstance("newcomer", {333.0, 777.0, 1555.0});
    run(everything(12), &hits);
    EXPECT_EQ(records.size(), 13);
    const qint64 afterNew = search.rowsMade();
    // Twelve old rows plus twelve made again. A lower bound is used because the newcomer adds a
    // thirteenth if it passes the pre-test.
    EXPECT_GE(afterNew, 12 + 12);
    run(lorentzians(ramanAxis, {333.0, 777.0, 1555.0}), &hits);
    expectFirst(hits, "newcomer");

    // A record deleted by another program: the same.
    const int id = records.last()["id"].toInt();
    bool ok = false;
    // Deletes through the outside tool, past the manager, so the change can only be noticed in the
    // library file itself.
    LibraryTestSupport::sqlite3(manager->localStore()->filePath(),
                                QString("delete from spectra where id = %1;").arg(id), &ok);
    ASSERT_TRUE(ok);
    // Read after the newcomer's own search, which may have added a row, so that the difference
    // below counts only the rows made since the deletion.
    const qint64 beforeDelete = search.rowsMade();
    ASSERT_EQ(run(everything(12), &hits), 11); // substance-0 went; the newcomer's peaks are not in the sample
    EXPECT_EQ(records.size(), 12);
    for (const QVariantMap &r : records)
        EXPECT_NE(r["id"].toInt(), id);
    EXPECT_EQ(search.rowsMade(), beforeDelete + 11);
    run(lorentzians(ramanAxis, centresOf(5)), &hits);
    expectFirst(hits, "substance-5");
    // Again no new rows: after one rebuild the changed library counts as unchanged.
    EXPECT_EQ(search.rowsMade(), beforeDelete + 11);
}

// The panel's HQI search over a library that changes between searches shows the library as it is.
TEST_F(SearchRunTest, PanelHqiSearchFollowsTheLibrary)
{
    addSubstance("one", {500, 900});
    sampleX = ramanAxis;
    // The sample matches "two", which is not in the library yet, so the first search has to come
    // back without a hit.
    sampleY = lorentzians(ramanAxis, {700, 1300});
    SearchResultWidget panel(hosts(), 0);
    panel.findChild<QLineEdit *>("thresholdEdit")->setText("80");
    panel.findChild<QLineEdit *>("maxResultsEdit")->setText("2");
    // A finished search returns true even when nothing reaches the threshold; the result list
    // tells whether there was a hit.
    ASSERT_TRUE(panel.search(1));
    EXPECT_TRUE(panel.results.isEmpty());
    addSubstance("two", {700, 1300});
    // The same panel searches again, so "two" is found only if the records are fetched anew and
    // the kept matrix is not used for the old list.
    ASSERT_TRUE(panel.search(1));
    ASSERT_EQ(panel.results.size(), 1);
    EXPECT_EQ(panel.results[0]["name"].toString(), "two");
    ASSERT_TRUE(panel.search(1)); // the same again, from the kept matrix
    ASSERT_EQ(panel.results.size(), 1);
    EXPECT_EQ(panel.results[0]["name"].toString(), "two");
    EXPECT_DOUBLE_EQ(panel.results[0]["fcorr"].toDouble(), 100.0);
    ASSERT_EQ(panel.libraryRecords.size(), 2);
    for (const QVariantMap &r : panel.libraryRecords)
        EXPECT_FALSE(r.contains("fcorr")) << "only the hits carry their scores";
}
