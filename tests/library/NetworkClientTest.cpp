// The network library client: login, token refresh, caches, record requests
// and the search request, against the fake server.
#include "library/DbManager.h"
#include "LibraryTestSupport.h"
#include "NetworkTestFixture.h"

#include <QTimer>

#include <atomic>

using namespace LibraryTestSupport;

// Each row logs in with a fresh client, so a row's reason text cannot be left over from the row
// before it.
TEST_F(NetworkTest, LoginOutcomesAndTheirMessages)
{
    // `refused` sends the login to a closed port, so `answer` stays empty for that row; the other
    // rows script the reply of the fake server.
    struct Case
    {
        const char *what;
        QJsonArray answer;
        bool refused;
        const char *text;
    };
    // A reply without `resultCode` is judged by its `resultMsg` alone. Code 0 gives the same text
    // as a refused connection, while a code with no text of its own is appended to the
    // unknown-error message, so 7 ends in "7".
    const Case cases[] = {
        {"refused", {}, true, "连接服务器失败！"},
        {"code 0", QJsonArray{QJsonObject{{"json", QJsonObject{{"resultCode", 0}}}}}, false, "连接服务器失败！"},
        {"password", QJsonArray{QJsonObject{{"json", QJsonObject{{"resultMsg", QString::fromUtf8("密码不正确")}}}}}, false, "用户名或密码错误！"},
        {"silent", QJsonArray{QJsonObject{{"silent", true}}}, false, "连接服务器超时！"},
        {"user", QJsonArray{QJsonObject{{"json", QJsonObject{{"resultMsg", QString::fromUtf8("用户名不存在")}}}}}, false, "用户名不存在！"},
        {"device", QJsonArray{QJsonObject{{"json", QJsonObject{{"resultMsg", QString::fromUtf8("用户对应的设备被禁止")}}}}}, false, "用户设备被禁止登录！"},
        {"code 7", QJsonArray{QJsonObject{{"json", QJsonObject{{"resultCode", 7}}}}}, false, "未知的错误！7"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Only a server that never answers lets the login time-out expire, and
        // only then is it shortened; answers get the full time-out.
        const bool silent = !k.answer.isEmpty() && k.answer[0].toObject().value("silent").toBool();
        // The scale is global and outlasts the iteration, so every row sets it; otherwise the rows
        // after "silent" would run with 0.02 as well.
        FixedWaits::setScale(silent ? 0.02 : 1.0);
        prompter.prompts.clear();
        DbNetworkHelper &c = makeClient();
        server.answerSequence("/api/login", k.answer);
        const QString address = k.refused ? FakeLibraryServer::closedPortAddress() : server.address();
        EXPECT_FALSE(c.login(address, "u", "p"));
        // The client asks nothing itself: the login dialog shows its reason (LoginDialogTest).
        EXPECT_TRUE(prompter.prompts.isEmpty());
        EXPECT_EQ(c.loginRefusal(), QString::fromUtf8(k.text));
        EXPECT_EQ(c.server(), ""); // the failed login left the client as it was
        EXPECT_FALSE(c.refreshTimerActive());
    }
}

// Login succeeds on its own reply, then the client sends the category sync and the search list in
// that order. The login's `data` value is the token, which comes back as the cookie of the next
// request.
TEST_F(NetworkTest, SuccessfulLoginFetchesCategoriesThenSearchRecords)
{
    DbNetworkHelper &c = makeClient();
    server.answer("/api/login", QJsonObject{{"resultCode", 1}, {"data", "tok-9"}});
    // Both follow-ups fail: the login still succeeds.
    server.answerSequence("/api/categorysync", QJsonArray{QJsonObject{{"raw", "no"}}});
    // The capture has to exist before login() runs, since the password and the token pass through
    // the client during that call.
    MessageCapture capture;
    EXPECT_TRUE(c.login(server.address(), "user", "s3cret-pw"));
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_TRUE(c.loginRefusal().isEmpty());
    const auto requests = server.requests();
    // The checks below index the list up to 2, so a wrong count has to end the test here.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].path, "/api/login");
    EXPECT_EQ(requests[0].formKeys(), QStringList({"password", "serialnumber", "username"}));
    EXPECT_EQ(requests[0].formValue("serialnumber"), "tarvexplus");
    EXPECT_EQ(requests[0].formValue("password"), "s3cret-pw");
    // Starts as true so that the false checked below can only have been written by header(): the
    // login request carries no cookie because there is no token yet.
    bool cookie = true;
    requests[0].header("cookie", &cookie);
    EXPECT_FALSE(cookie);
    EXPECT_EQ(requests[1].path, "/api/categorysync");
    EXPECT_EQ(requests[1].formKeys(), QStringList({"model", "serialnumber", "username"}));
    EXPECT_EQ(requests[1].header("cookie"), "tok-9");
    EXPECT_EQ(requests[2].path, "/api/getyunsearchlist");
    EXPECT_EQ(requests[2].formKeys(), QStringList({"password", "username"}));
    EXPECT_TRUE(c.refreshTimerActive());
    // Secrets never reach the log.
    for (const QString &line : capture.lines()) {
        EXPECT_FALSE(line.contains("s3cret-pw")) << line.toStdString();
        EXPECT_FALSE(line.contains("tok-9")) << line.toStdString();
    }
}

// Login fills the category cache, a failed list request leaves the working list empty, and the
// test then fills that list by hand to check searching, removal and display without further
// downloads.
TEST_F(NetworkTest, CachesAnswerTheFacade)
{
    DbNetworkHelper &c = makeClient();
    EXPECT_TRUE(c.getSpectrumNames().isEmpty());
    // Unreachable server: an empty list.
    server.answer("/api/login", QJsonObject{{"resultCode", 1}, {"data", "t"}});
    server.answer("/api/categorysync",
                  QJsonObject{{"resultCode", 1},
                              {"data", QJsonArray{QJsonObject{{"id", 3}, {"name", QString::fromUtf8("珠宝")}},
                                                  QJsonObject{{"id", -1}, {"name", QString::fromUtf8("未知")}}}}});
    ASSERT_TRUE(c.login(server.address(), "u", "p"));
    server.answerSequence("/api/getspectralist", QJsonArray{QJsonObject{{"close", true}}});
    EXPECT_TRUE(c.getSpectraList().isEmpty());
    EXPECT_TRUE(c.spectraWorkingList().isEmpty());

    // An empty search text returns the cached categories instead of spectra: one row per category
    // holding only its id, in the server's order and with the -1 entry kept.
    EXPECT_EQ(c.queryCachedLists(""), QList<QVariantMap>({QVariantMap{{"id", 3}}, QVariantMap{{"id", -1}}}));

    // Spectra as downloads leave them in the working list.
    const QString ore = QString::fromUtf8("矿石");
    {
        // The mutex is a static member, shared by all clients, and the list is a plain field, so
        // direct writes need the lock. The inner block releases it before the client is queried
        // again.
        QMutexLocker lock(&DbNetworkHelper::networkSyncMutex);
        // The rows separate the matching rules: 2 has a category that merely contains the search
        // text and must not match, 3 matches by both category and name, 1 and 4 by category alone.
        c.specdataList = {QVariantMap{{"id", 1}, {"name", "a"}, {"catename", ore}},
                          QVariantMap{{"id", 2}, {"name", "b"}, {"catename", QString::fromUtf8("矿石类")}},
                          QVariantMap{{"id", 3}, {"name", ore}, {"catename", ore}},
                          QVariantMap{{"id", 4}, {"name", "d"}, {"catename", ore}}};
    }
    // Entry 3 is expected twice because it matches in both ways and duplicates are not dropped: 1,
    // 3, 4 from the categories becomes 1, 3, 3, 4 after the insertion.
    QList<int> ids;
    for (const QVariantMap &row : c.queryCachedLists(ore))
        ids << row["id"].toInt();
    // Category matches 1, 3, 4; the name match of entry 3 goes to position 2.
    EXPECT_EQ(ids, QList<int>({1, 3, 3, 4}));
    // SQL is treated as ordinary search text: no name or category equals it, so the result is
    // empty and the list stays intact, as the size check below confirms.
    EXPECT_TRUE(c.queryCachedLists("select * from spectra").isEmpty());
    EXPECT_TRUE(c.queryCachedLists("'; DROP TABLE spectra;--").isEmpty());

    // Removing an unknown id also returns true and leaves all four rows, so the return value does
    // not tell whether anything was removed.
    EXPECT_TRUE(c.removeSpectrum(99));
    EXPECT_EQ(c.spectraWorkingList().size(), 4);
    EXPECT_TRUE(c.removeSpectrum(3));
    EXPECT_EQ(c.spectraWorkingList().size(), 3);

    // Records what the client hands to the view and whether the call arrived on the application's
    // thread, where widgets have to be touched.
    struct Browser : LibraryBrowserView
    {
        void showSpectra(const QList<QVariantMap> &list) override
        {
            shown = list;
            onGui = QThread::currentThread() == QCoreApplication::instance()->thread();
        }
        QList<QVariantMap> shown;
        bool onGui = false;
    } browser;
    views.setLibraryBrowser(&browser);
    c.refreshBrowser();
    // The browser is a local object, so its pointer is withdrawn before it goes out of scope. The
    // checks below run no event loop first: the refresh must have reached the view by the time
    // refreshBrowser() returned.
    views.setLibraryBrowser(nullptr);
    EXPECT_EQ(browser.shown, c.spectraWorkingList());
    EXPECT_TRUE(browser.onGui);
}

// Upload, update and registration get the same scripted answer in each row and must agree on
// whether it counts as success.
TEST_F(NetworkTest, UploadUpdateAndRegistrationSucceedOnlyWhenAccepted)
{
    DbNetworkHelper &c = makeClient();
    loginOk(c);
    struct Case
    {
        const char *what;
        QJsonObject answer;
        bool expected;
    };
    // Code 1 alone is not enough: the password, user and device rows carry it together with a
    // refusal message, and the message wins.
    const Case cases[] = {
        {"accepted", QJsonObject{{"json", QJsonObject{{"resultCode", 1}}}}, true},
        {"refused", QJsonObject{{"json", QJsonObject{{"resultCode", 0}}}}, false},
        {"password", QJsonObject{{"json", QJsonObject{{"resultCode", 1}, {"resultMsg", QString::fromUtf8("密码不正确")}}}}, false},
        {"silent", QJsonObject{{"silent", true}}, false},
        {"user", QJsonObject{{"json", QJsonObject{{"resultCode", 1}, {"resultMsg", QString::fromUtf8("用户名不存在")}}}}, false},
        {"device", QJsonObject{{"json", QJsonObject{{"resultCode", 1}, {"resultMsg", QString::fromUtf8("用户对应的设备被禁止")}}}}, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The time-out (0.3 s) only where the server never answers: nothing can
        // arrive there, so a short wait loses nothing.
        FixedWaits::setScale(k.answer.value("silent").toBool() ? 0.001 : 1.0);
        for (const char *path : {"/api/uploadspectradatainfo", "/api/updatestddata", "/api/register"})
            server.answerSequence(path, QJsonArray{k.answer});
        EXPECT_EQ(c.uploadSpectrum(QVariantMap{{"name", "n"}}), k.expected);
        EXPECT_EQ(c.updateStdData(QVariantMap{{"id", 4}}), k.expected);
        EXPECT_EQ(c.registerUser("new", "pw"), k.expected);
    }
    // The server keeps requests from all rows, so index 0 is the one from the "accepted" row. The
    // caller passed a single entry, yet the form has 50 keys: the client adds the user name and
    // the other fields itself.
    const auto upload = server.requestsTo("/api/uploadspectradatainfo");
    ASSERT_FALSE(upload.isEmpty());
    EXPECT_EQ(upload[0].formKeys().size(), 50);
    EXPECT_EQ(upload[0].formValue("username"), "u");
    EXPECT_EQ(server.requestsTo("/api/updatestddata")[0].formKeys().size(), 51);
    EXPECT_EQ(server.requestsTo("/api/register")[0].formKeys(), QStringList({"password", "username"}));
}

TEST_F(NetworkTest, TokenRefreshStartsWithTheFirstSuccessfulLogin)
{
    // The refresh period is taken when a client is made: 180 ms. Every request
    // keeps its full time-out, since the server answers them all.
    FixedWaits::setScale(0.002);
    // The scale is lowered only around the construction. At 0.002 the period of 90 s becomes 180
    // ms, and it stays so after the scale returns to 1.0.
    DbNetworkHelper &c = makeClient();
    FixedWaits::setScale(1.0);
    server.answer("/api/gettoken", QJsonObject{{"resultCode", 1}, {"data", "tok-2"}});

    // A failed login sends no refresh afterwards.
    server.answer("/api/login", QJsonObject{{"resultCode", 0}});
    EXPECT_FALSE(c.login(server.address(), "bad", "bad"));
    EXPECT_FALSE(c.refreshTimerActive());
    // 400 ms covers two periods of 180 ms, so a running timer would be due. msleep() runs no event
    // loop, which means such a timer could fire only in the processEvents() calls that follow.
    QThread::msleep(400);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requestsTo("/api/gettoken").isEmpty());

    FixedWaits::setScale(0.002);
    // A second client does the successful login. The first never logged in, so every token request
    // seen from here on belongs to this one.
    DbNetworkHelper &d = makeClient();
    FixedWaits::setScale(1.0);
    server.answer("/api/login", QJsonObject{{"resultCode", 1}, {"data", "tok-1"}});
    ASSERT_TRUE(d.login(server.address(), "user", "pw"));
    // Two refreshes are needed to see the token change hands: the first still sends tok-1 from the
    // login, and its answer supplies the tok-2 that the second sends.
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/api/gettoken").size() >= 2; }));
    const auto refreshes = server.requestsTo("/api/gettoken");
    EXPECT_EQ(refreshes[0].formValue("username"), "user");
    EXPECT_EQ(refreshes[0].formValue("password"), "pw");
    EXPECT_EQ(refreshes[0].formValue("serialnumber"), "tarvexplus");
    EXPECT_EQ(refreshes[0].header("cookie"), "tok-1");
    EXPECT_EQ(refreshes[1].header("cookie"), "tok-2");

    // A later failed login keeps the earlier state and stops the refreshes.
    server.answer("/api/login", QJsonObject{{"resultCode", 0}, {"data", "junk"}});
    EXPECT_FALSE(d.login(FakeLibraryServer::closedPortAddress(), "other", "x"));
    EXPECT_EQ(d.server(), server.address());
    EXPECT_FALSE(d.refreshTimerActive());
    // With the record emptied, the single post below is the only request expected, and its cookie
    // shows which token the client still holds after the failed login.
    server.clearRequests();
    server.answer("/api/k", QJsonObject{{"resultCode", 1}});
    d.post(url("/api/k"), {}, 2, nullptr);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("cookie"), "tok-2");
}

// One worker downloads all spectra while this thread keeps reading the same lists and its refresh
// timer keeps firing, so the shared state is used from both threads at once.
TEST_F(NetworkTest, BatchOnAWorkerWhileTheGuiReadsAndRefreshes)
{
    FixedWaits::setScale(0.001); // refresh every 90 ms
    DbNetworkHelper &c = makeClient();
    FixedWaits::setScale(1.0);
    loginOk(c);
    QJsonArray summaries;
    QJsonArray answers;
    const int n = 120;
    for (int i = 1; i <= n; ++i) {
        summaries << QJsonObject{{"id", i}, {"name", QString("s%1").arg(i)}, {"uuid", QString("u%1").arg(i)}};
        answers << QJsonObject{{"json", QJsonObject{{"resultCode", 1},
                                                    {"data", QJsonObject{{"id", i}, {"uuid", QString("u%1").arg(i)},
                                                                         {"name", QString("full%1").arg(i)}}}}}};
    }
    server.answer("/api/getspectralist", QJsonObject{{"resultCode", 1}, {"data", summaries}});
    server.answer("/api/gettoken", QJsonObject{{"resultCode", 1}, {"data", "tok-1"}});
    // Answers are handed out in sequence, not by id. They fit only because a single worker asks
    // for ids 1 to n in ascending order.
    server.answerSequence("/api/spectrasync", answers);
    ASSERT_EQ(c.getSpectraList().size(), n);

    std::atomic<int> lastProgress{0};
    // The lambda holds references to locals, and destroying a running QThread aborts the program,
    // so the thread must have finished before this scope ends; the wait below sees to that.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        c.setSyncActive(true);
        int progress = 0;
        for (int i = 1; i <= n; ++i)
            c.syncSpectrum(i, &progress);
        lastProgress = progress;
    }));
    worker->start();
    int reads = 0;
    // The condition doubles as the reader: each poll queries the client while the worker writes.
    // The size must be n every time, since a download replaces its summary instead of adding a
    // row. Waiting for a token request as well makes sure a refresh took place.
    ASSERT_TRUE(waitFor([&] {
        const QList<QVariantMap> working = c.spectraWorkingList();
        EXPECT_EQ(working.size(), n);
        c.queryCachedLists("s1");
        c.getCategoryIds();
        ++reads;
        return worker->isFinished() && !server.requestsTo("/api/gettoken").isEmpty();
    }));
    EXPECT_GT(reads, 0);
    // Progress stops at 99 even after the last of the 120 downloads.
    EXPECT_EQ(lastProgress.load(), 99);
    const QList<QVariantMap> working = c.spectraWorkingList();
    ASSERT_EQ(working.size(), n);
    // Each summary has been replaced at its own position: index 0 held "s1" and now holds "full1".
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(working[i]["name"].toString(), QString("full%1").arg(i + 1));
    // Taking the downloads hands over all of them and leaves the client's list empty.
    EXPECT_EQ(c.takeDownloads().size(), n);
    EXPECT_TRUE(c.downloads().isEmpty());
    EXPECT_FALSE(server.requestsTo("/api/gettoken").isEmpty());
}

// The request is built on a worker, but the measurement belongs to the GUI, so its values have to
// be fetched on the GUI thread and passed back.
TEST_F(NetworkTest, SearchRequestReadsTheMeasurementOnTheGuiThread)
{
    FixedSearchSource source;
    source.inputs.averagingText = "8";
    source.inputs.laserWavelengthText = "785.0";
    source.inputs.laserPower = 250;
    source.inputs.integrationTimeUs = 1500;
    source.inputs.matchThresholdText = "80";
    source.inputs.model = "VR-1";
    source.inputs.serialNumber = "SN7";
    source.inputs.wavelengths = {780.5, 781.25};
    source.inputs.rawIntensity = {100.0, 200.0};
    source.inputs.ramanShift = {200.0, 201.0, 202.0};
    source.inputs.processedIntensity = {1.5, 2.5, 3.5};
    views.setSearchRequestSource(&source);
    DbNetworkHelper &c = makeClient();

    QVariantMap request;
    std::unique_ptr<QThread> worker(QThread::create([&] { request = c.buildSearchRequest(); }));
    worker->start();
    // Waiting this way keeps the GUI thread handling events, which the worker depends on to get
    // its inputs. A blocking worker->wait() here would leave both threads waiting for each other.
    // `request` may be read only after the worker has finished.
    ASSERT_TRUE(waitFor([&] { return worker->isFinished(); }));
    EXPECT_TRUE(source.readOnGuiThread);
    EXPECT_EQ(request["average"].toDouble(), 8.0);
    EXPECT_EQ(request["laserlength"].toDouble(), 785.0);
    EXPECT_EQ(request["hqilevel"].toString(), "80");
    EXPECT_EQ(request["laserlevel"].toInt(), 250);
    // The integration time is converted from microseconds to milliseconds: 1500 becomes 1.5.
    EXPECT_FLOAT_EQ(request["intgrtime"].toFloat(), 1.5f);
    // The lengths are point counts: two for the raw data, three for the processed data. The arrays
    // themselves travel as bracketed text.
    EXPECT_EQ(request["orglength"].toInt(), 2);
    EXPECT_EQ(request["prelength"].toInt(), 3);
    EXPECT_EQ(request["wavelength"].toString(), "[780.5,781.25]");
    EXPECT_EQ(request["ramanspec"].toString(), "[1.5,2.5,3.5]");
    EXPECT_EQ(request["comment"].toString(), " ");
    EXPECT_EQ(request["model"].toString(), "VR-1");
    EXPECT_EQ(request["serialnumber"].toString(), "SN7");
    EXPECT_TRUE(QDateTime::fromString(request["createdate"].toString(), "yyyy-MM-dd hh:mm:ss").isValid());

    // Text that is no number yields 0.0 instead of failing the request. These calls come straight
    // from the GUI thread, so building must work without a worker too.
    source.inputs.averagingText = "abc";
    EXPECT_EQ(c.buildSearchRequest()["average"].toDouble(), 0.0);
    EXPECT_EQ(NetworkLibraryProtocol::cloudSearchForm(c.buildSearchRequest())["uuid"].toString(), "VR-1SN7");
}

// Opened with mode 2, the manager passes its calls to a network client; the category ids checked
// here were fetched during login.
TEST_F(NetworkTest, FacadeInNetworkModeUsesTheClient)
{
    freshApplicationDir();
    DbManager manager("speclib.db");
    manager.open(2);
    ASSERT_NE(manager.networkClient(), nullptr);
    server.answer("/api/login", QJsonObject{{"resultCode", 1}, {"data", "t"}});
    server.answer("/api/categorysync",
                  QJsonObject{{"resultCode", 1}, {"data", QJsonArray{QJsonObject{{"id", 3}, {"name", "x"}}}}});
    EXPECT_TRUE(manager.login(server.address(), "u", "p"));
    EXPECT_EQ(manager.getCategoryIds(), QList<int>({3}));
    server.answer("/api/getspectralist", QJsonObject{{"resultCode", 1}, {"data", QJsonArray{QJsonObject{{"id", 1}, {"name", "a"}}}}});
    EXPECT_EQ(manager.getAllSpectra().size(), 1);
    // Deletion empties the client's working list, but the server's scripted list still contains
    // the spectrum, so the next fetch brings it back.
    EXPECT_TRUE(manager.deleteSpectrum(1));
    EXPECT_TRUE(manager.networkClient()->spectraWorkingList().isEmpty());
    EXPECT_EQ(manager.getAllSpectra().size(), 1); // asks the server again
}

TEST_F(NetworkTest, ClientDeletedWhileItsRequestWaits)
{
    // The deletion ends the wait; the time-out (30 s here) is only a ceiling. A
    // mark set by a timer due well after the deletion and well before the time-out
    // tells which of the two ended it, whatever the machine's speed.
    FixedWaits::setScale(0.1);
    // Created directly instead of through makeClient(), because the test deletes this client
    // itself.
    auto *c = new DbNetworkHelper;
    server.answerSequence("/api/slow", QJsonArray{QJsonObject{{"silent", true}}});
    // Fires inside the event loop that post() runs while it waits, so the client is destroyed in
    // the middle of its own member function.
    QTimer::singleShot(50, [c] { delete c; });
    bool waitedPastTheDeletion = false;
    // Declared after the flag its lambda refers to, so the timer is destroyed first and cannot
    // write to a dead variable.
    QTimer mark;
    mark.setSingleShot(true);
    QObject::connect(&mark, &QTimer::timeout, [&waitedPastTheDeletion] { waitedPastTheDeletion = true; });
    mark.start(10000);
    // post() returns 0 after its object is gone, so once the wait ends it must not touch any
    // member. The pointer is dangling from here on.
    EXPECT_EQ(c->post(url("/api/slow"), {}, 2, nullptr), 0);
    EXPECT_FALSE(waitedPastTheDeletion);
}
