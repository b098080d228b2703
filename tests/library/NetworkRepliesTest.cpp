// Replies of the network library turned into records and caches.
#include "LibraryTestSupport.h"
#include "library/NetworkReplyReader.h"
#include "NetworkTestFixture.h"

using namespace LibraryTestSupport;

namespace {

QJsonObject ok(const QJsonValue &data)
{
    return QJsonObject{{"resultCode", 1}, {"data", data}};
}

QJsonObject summary(int id, const QString &name, const QString &uuid)
{
    return QJsonObject{{"id", id}, {"name", name}, {"cateid", 3}, {"uuid", uuid}};
}

} // namespace

TEST(NetworkValues, ValueRulesOfTheReplies)
{
    const QJsonObject spectrum{{"id", "12"},
                               {"incident_wavelength", 785.5},
                               {"laserpower", 300},
                               {"weight", 78.11},
                               {"name", 5},
                               {"peakindex", QJsonArray{3.9, 7.0}},
                               {"peakshift", QJsonArray{100.5}},
                               {"wavelength", QJsonArray{1.0, "x", 3.0}},
                               {"intensity", "not an array"},
                               {"prorerty", "p"},
                               {"inckikey", "k"},
                               {"casenumber", "a"},
                               {"casnumber", "b"},
                               {"minPack", "m"}};
    const QVariantMap r = NetworkReplyReader::downloadedSpectrum(spectrum);
    EXPECT_EQ(r.size(), 48);
    EXPECT_EQ(r["id"].toInt(), 0);
    EXPECT_EQ(r["laserlength"].toInt(), 0);
    EXPECT_EQ(r["laserlevel"].toInt(), 300);
    EXPECT_DOUBLE_EQ(r["weight"].toDouble(), 78.11);
    EXPECT_EQ(r["name"].toString(), "");
    EXPECT_EQ(r["peakrshitidx"].toByteArray().toHex(), QByteArray("0300000007000000"));
    EXPECT_EQ(toDoubles(r["peakshift"].toByteArray()), QVector<double>({100.5}));
    EXPECT_EQ(toDoubles(r["orgwavelength"].toByteArray()), QVector<double>({1.0, 0.0, 3.0}));
    EXPECT_TRUE(r["orgintensity"].toByteArray().isEmpty());
    EXPECT_EQ(r["prorerty"].toString(), "p");
    EXPECT_EQ(r["inckikey"].toString(), "k");
    EXPECT_EQ(r["casenumber"].toString(), "a");
    EXPECT_EQ(r["casnumber"].toString(), "b");
    EXPECT_EQ(r["minPack"].toString(), "m");
    EXPECT_FALSE(r.contains("iupacname"));

    EXPECT_DOUBLE_EQ(NetworkReplyReader::searchRecordSummary(QJsonObject{{"corrCoef", 0.8765}})["corrCoef"].toDouble(), 0.88);
    EXPECT_DOUBLE_EQ(NetworkReplyReader::searchRecordSummary(QJsonObject{{"corrCoef", -0.125}})["corrCoef"].toDouble(), -0.13);
    EXPECT_EQ(NetworkReplyReader::downloadedSearchRecord(QJsonObject{{"corrCoef", 0.8765}})["corrCoef"].toString(), "0.877");
    EXPECT_EQ(NetworkReplyReader::downloadedSearchRecord(QJsonObject{{"corrCoef", 0.5}})["corrCoef"].toString(), "0.500");

    // Hostile numbers never wrap.
    const QByteArray clamped = NetworkReplyReader::jsonArrayToInt32s(QJsonArray{1e12, -1e12, -2.7});
    EXPECT_EQ(toInt32s(clamped), QVector<qint32>({2147483647, -2147483647 - 1, -2}));
    EXPECT_EQ(NetworkReplyReader::readInt(QJsonValue(1e12)), 0);
    EXPECT_EQ(NetworkReplyReader::readInt(QJsonValue(-4.0)), -4);

    const QVariantMap category = NetworkReplyReader::category(
        QJsonObject{{"id", 9}, {"name", "n"}, {"description", "d"}, {"createDate", "c"}, {"modifyDate", "m"}, {"symbol", "s"}});
    EXPECT_EQ(category, QVariantMap({{"id", 9}, {"name", "n"}, {"description", "d"}, {"createdate", "c"},
                                     {"modifydate", "m"}, {"symbol", "s"}}));
}

TEST_F(NetworkTest, SpectraListFillsBothListsOnlyOnSuccess)
{
    DbNetworkHelper &c = makeClient();
    loginOk(c);
    server.answer("/api/getspectralist",
                  ok(QJsonArray{summary(1, "a", "u1"), summary(2, "b", "u2"), summary(3, "c", "u3")}));
    const QList<QVariantMap> list = c.getSpectraList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0]["name"].toString(), "a");
    EXPECT_EQ(list[2]["uuid"].toString(), "u3");
    EXPECT_EQ(c.spectraSummaries(), list);
    EXPECT_EQ(c.spectraWorkingList(), list);
    const auto request = server.requestsTo("/api/getspectralist");
    ASSERT_EQ(request.size(), 1);
    EXPECT_EQ(request[0].formKeys(), QStringList({"model", "serialnumber"}));
    EXPECT_EQ(request[0].formValue("model"), "tarvexplus");

    server.answer("/api/getspectralist", QJsonObject{{"resultCode", 0}, {"data", QJsonArray{summary(9, "z", "u9")}}});
    EXPECT_TRUE(c.getSpectraList().isEmpty());    // the working list was emptied before asking
    EXPECT_EQ(c.spectraSummaries().size(), 3);    // the summaries stay
}

TEST_F(NetworkTest, CategoryReplyReplacesTheListWhateverTheCode)
{
    DbNetworkHelper &c = makeClient();
    server.answer("/api/login", QJsonObject{{"resultCode", 1}, {"data", "t"}});
    server.answer("/api/categorysync",
                  QJsonObject{{"resultCode", 0},
                              {"data", QJsonArray{QJsonObject{{"id", 3}, {"name", QString::fromUtf8("珠宝")}, {"description", "gems"}},
                                                  QJsonObject{{"id", -1}, {"name", QString::fromUtf8("未知")}}}}});
    server.answer("/api/getyunsearchlist", ok(QJsonArray()));
    ASSERT_TRUE(c.login(server.address(), "u", "p"));
    EXPECT_EQ(c.getCategoryIds(), QList<int>({3, -1}));
    EXPECT_EQ(c.getCategoryNames(), QStringList({QString::fromUtf8("珠宝"), QString::fromUtf8("未知")}));
    EXPECT_EQ(c.categories()[0]["description"].toString(), "gems");
    EXPECT_FALSE(c.categories()[0].contains("remark"));
}

TEST_F(NetworkTest, CloudSearchShowsTheBestMatchOnTheGuiThread)
{
    RecordingSearchView view;
    views.setCloudSearchView(&view);
    DbNetworkHelper &c = makeClient();
    loginOk(c);
    const QJsonObject match{{"name", "benzene"},   {"corrcoef", 0.93},         {"wavelength", QJsonArray{1.0}},
                            {"intensity", QJsonArray{2.0}}, {"ramanshift", QJsonArray{3.0}}, {"ramanspec", QJsonArray{4.0}},
                            {"peakshift", QJsonArray{5.0}}, {"peakindex", QJsonArray{6.0}}, {"peakintensity", QJsonArray{7.0}}};
    const QJsonObject none{{"name", QString::fromUtf8("未检出")}, {"corrcoef", 0.1}};
    server.answer("/api/yunsearch", ok(QJsonArray{match, none}));

    // From a worker thread: every panel step still runs on the GUI thread.
    std::unique_ptr<QThread> worker(QThread::create([&c] { c.cloudSearch(QVariantMap{{"model", "M"}, {"serialnumber", "S"}}); }));
    worker->start();
    ASSERT_TRUE(waitFor([&] { return worker->isFinished(); }));
    EXPECT_TRUE(view.allOnGuiThread);
    EXPECT_EQ(view.steps, QStringList({"tick", "first algorithm", "show", "untick"}));
    ASSERT_EQ(view.shown.size(), 1);
    ASSERT_EQ(view.shown[0].size(), 1);
    // The coefficient 0.93 becomes the percentage 93.
    EXPECT_EQ(view.shown[0][0].keys(), QStringList({"fcorr", "name", "purity"}));
    EXPECT_EQ(view.shown[0][0]["name"], "benzene");
    EXPECT_NEAR(view.shown[0][0]["fcorr"].toDouble(), 93.0, 1e-9);
    EXPECT_EQ(view.shown[0][0]["purity"], 100);
    const QList<QVariantMap> results = c.cloudSearchResults();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(toDoubles(results[0]["peakrshitidx"].toByteArray()), QVector<double>({6.0}));
    EXPECT_EQ(results[1].keys(), QStringList({"fcorr", "name"})); // no arrays inherited from the first match
    const auto sent = server.requestsTo("/api/yunsearch");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].formValue("uuid"), "MS");

    // An empty match list: an empty result, and the box unticked.
    view.steps.clear();
    view.shown.clear();
    server.answer("/api/yunsearch", ok(QJsonArray()));
    c.cloudSearch(QVariantMap());
    EXPECT_EQ(view.steps, QStringList({"tick", "first algorithm", "show", "untick"}));
    ASSERT_EQ(view.shown.size(), 1);
    EXPECT_TRUE(view.shown[0].isEmpty());

    // A failed search shows nothing and leaves the box ticked.
    view.steps.clear();
    server.answerSequence("/api/yunsearch", QJsonArray{QJsonObject{{"raw", "bad"}}});
    c.cloudSearch(QVariantMap());
    EXPECT_EQ(view.steps, QStringList({"tick", "first algorithm"}));
}

namespace {

QJsonObject downloaded(int id, const QString &uuid)
{
    return ok(QJsonObject{{"id", id}, {"uuid", uuid}, {"name", QString("full-%1").arg(id)},
                          {"ramanspec", QJsonArray{1.0, 2.0}}});
}

} // namespace

TEST_F(NetworkTest, BatchDownloadsCountEveryAttempt)
{
    DbNetworkHelper &c = makeClient();
    loginOk(c);
    server.answer("/api/getspectralist",
                  ok(QJsonArray{summary(1, "a", "u1"), summary(2, "b", "u2"), summary(3, "c", "u3")}));
    c.getSpectraList();

    struct Case
    {
        const char *what;
        QJsonArray answers;
        int failures;
        QStringList working; // names in the working list afterwards
    };
    const Case cases[] = {
        {"all succeed",
         QJsonArray{QJsonObject{{"json", downloaded(1, "u1")}}, QJsonObject{{"json", downloaded(2, "u2")}},
                    QJsonObject{{"json", downloaded(3, "u3")}}},
         0, {"full-1", "full-2", "full-3"}},
        {"middle fails",
         QJsonArray{QJsonObject{{"json", downloaded(1, "u1")}}, QJsonObject{{"json", QJsonObject{{"resultCode", 0}}}},
                    QJsonObject{{"json", downloaded(3, "u3")}}},
         1, {"full-1", "b", "full-3"}},
        {"unmatched uuid",
         QJsonArray{QJsonObject{{"json", downloaded(1, "u1")}}, QJsonObject{{"json", downloaded(2, "nowhere")}},
                    QJsonObject{{"raw", "garbage"}}},
         1, {"full-1", "b", "c"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        c.getSpectraList();
        c.takeDownloads();
        server.answerSequence("/api/spectrasync", k.answers);
        MessageCapture capture;
        c.setSyncActive(true);
        int progress = 0;
        QList<int> reported;
        for (int id = 1; id <= 3; ++id) {
            c.syncSpectrum(id, &progress);
            reported << progress;
        }
        EXPECT_EQ(reported, QList<int>({33, 66, 99}));
        EXPECT_EQ(c.batchFailures(), k.failures);
        {
            QMutexLocker lock(&DbNetworkHelper::networkSyncMutex);
            EXPECT_FALSE(c.syncActive);
            EXPECT_EQ(c.syncedCount, 0);
        }
        QStringList names;
        for (const QVariantMap &entry : c.spectraWorkingList())
            names << entry["name"].toString();
        EXPECT_EQ(names, k.working);
        if (QString(k.what) == "unmatched uuid") {
            EXPECT_TRUE(capture.contains("item download but not find spectra"));
            EXPECT_EQ(c.downloads().size(), 1);
        }
    }
    const auto sent = server.requestsTo("/api/spectrasync");
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent[0].formKeys(), QStringList({"id", "model", "serialnumber", "username"}));
    EXPECT_EQ(sent[0].formValue("id"), "1");

    // A reply without data takes no summary's place.
    c.getSpectraList();
    server.answer("/api/spectrasync", QJsonObject{{"resultCode", 1}});
    EXPECT_EQ(c.syncSpectrum(1, nullptr), 1);
    EXPECT_EQ(c.spectraWorkingList()[0]["name"].toString(), "a");

    // A single download (no progress) changes no counter.
    server.answer("/api/spectrasync", downloaded(2, "u2"));
    EXPECT_EQ(c.syncSpectrum(2, nullptr), 1);
}

TEST_F(NetworkTest, SearchRecordsMatchTheirIdAsText)
{
    DbNetworkHelper &c = makeClient();
    server.answer("/api/login", QJsonObject{{"resultCode", 1}, {"data", "t"}});
    server.answer("/api/categorysync", ok(QJsonArray()));
    server.answer("/api/getyunsearchlist",
                  ok(QJsonArray{QJsonObject{{"id", 5}, {"name", "s5"}, {"corrCoef", 0.8765}, {"createDate", "d"}},
                                QJsonObject{{"id", 6}, {"name", "s6"}}}));
    ASSERT_TRUE(c.login(server.address(), "u", "p"));
    ASSERT_EQ(c.searchRecords().size(), 2);
    EXPECT_DOUBLE_EQ(c.searchRecords()[0]["corrCoef"].toDouble(), 0.88);

    server.answerSequence("/api/yunsearchsync",
                          QJsonArray{QJsonObject{{"json", ok(QJsonObject{{"id", 6}, {"name", "full6"}, {"corrCoef", 0.8765}})}},
                                     QJsonObject{{"json", ok(QJsonObject{{"id", 77}, {"name", "stray"}})}}});
    c.setSyncActive(true);
    int progress = 0;
    c.syncSearchResult(6, &progress);
    EXPECT_EQ(progress, 49);
    c.syncSearchResult(77, &progress);
    EXPECT_EQ(progress, 99);
    const QList<QVariantMap> working = c.searchRecordWorkingList();
    EXPECT_EQ(working[0]["name"].toString(), "s5");
    EXPECT_EQ(working[1]["name"].toString(), "full6");
    EXPECT_EQ(working[1]["corrCoef"].toString(), "0.877");
    EXPECT_EQ(c.searchRecords()[1]["name"].toString(), "s6");
    const auto sent = server.requestsTo("/api/yunsearchsync");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].formKeys(), QStringList({"id"}));
}
