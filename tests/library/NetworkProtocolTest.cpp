// The network library's exchange: form bodies judged by Python's form parser,
// headers per request kind, and the result of every kind of reply.
#include "LibraryTestSupport.h"
#include "NetworkTestFixture.h"

#include <QUuid>

#include <cmath>

using namespace LibraryTestSupport;

TEST_F(NetworkTest, BodyRoundTripsThroughPythonsFormParser)
{
    DbNetworkHelper &c = makeClient();
    server.answer("/api/echo", QJsonObject{{"resultCode", 1}});
    const QVariantMap form = {{"name", "a&b=c"},        {"comment", "1+1 is 100%"},
                              {"zh", QString::fromUtf8("矿石 粉末/样品")}, {"n", 7},
                              {"unset", QVariant()},   {"tail", "x="},
                              {"tilde", "~!*'()"}};
    EXPECT_EQ(c.post(url("/api/echo"), form, 2, nullptr), 1);
    const auto requests = server.requestsTo("/api/echo");
    ASSERT_EQ(requests.size(), 1);
    const auto &r = requests[0];
    EXPECT_TRUE(r.formError.isEmpty()) << r.formError.toStdString();
    EXPECT_TRUE(r.trailingAmp);
    QVariantMap decoded;
    for (const auto &pair : r.form)
        decoded[pair.first] = pair.second;
    EXPECT_EQ(r.formKeys(), QStringList({"comment", "n", "name", "tail", "tilde", "unset", "zh"}));
    EXPECT_EQ(decoded.value("name").toString(), "a&b=c");
    EXPECT_EQ(decoded.value("comment").toString(), "1+1 is 100%");
    EXPECT_EQ(decoded.value("zh").toString(), QString::fromUtf8("矿石 粉末/样品"));
    EXPECT_EQ(decoded.value("n").toString(), "7");
    EXPECT_EQ(decoded.value("unset").toString(), "");
    EXPECT_EQ(decoded.value("tail").toString(), "x=");
    EXPECT_EQ(decoded.value("tilde").toString(), "~!*'()");
    // The four special characters travel escaped, the space as "+".
    EXPECT_TRUE(r.body.contains("a%26b%3Dc")) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains("1%2B1+is+100%25")) << r.body.toStdString();
    EXPECT_EQ(r.header("Content-Length"), QString::number(r.body.toUtf8().size()));
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded;charset=utf-8");
}

TEST_F(NetworkTest, KeysGoOutInAscendingOrder)
{
    DbNetworkHelper &c = makeClient();
    server.answer("/api/echo", QJsonObject{{"resultCode", 1}});
    QVariantMap form;
    form.insert("uuid", "u");
    form.insert("name", "n");
    form.insert("average", "a");
    c.post(url("/api/echo"), form, 2, nullptr);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].body, "average=a&name=n&uuid=u&");

    server.clearRequests();
    c.post(url("/api/echo"), QVariantMap(), 2, nullptr);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].body, "");
    EXPECT_EQ(server.requests()[0].header("Content-Length"), "0");
}

TEST_F(NetworkTest, FloatingValuesReadBackEqual)
{
    DbNetworkHelper &c = makeClient();
    server.answer("/api/echo", QJsonObject{{"resultCode", 1}});
    const QList<double> values = {0.1, 785.0, 785.5, 1e-7, 123456789.123, -2.5e300, 1.0 / 3.0};
    QVariantMap form;
    for (int i = 0; i < values.size(); ++i)
        form[QString("v%1").arg(i)] = values[i];
    form["f"] = 0.1f;
    c.post(url("/api/echo"), form, 2, nullptr);
    ASSERT_EQ(server.requests().size(), 1);
    const auto r = server.requests()[0];
    for (int i = 0; i < values.size(); ++i) {
        const QString text = r.formValue(QString("v%1").arg(i));
        bool ok = false;
        EXPECT_EQ(QLocale::c().toDouble(text, &ok), values[i]) << text.toStdString();
        EXPECT_TRUE(ok);
        EXPECT_FALSE(text.contains(',')) << text.toStdString();
    }
    EXPECT_EQ(r.formValue("v1"), "785");
    EXPECT_EQ(float(r.formValue("f").toDouble()), 0.1f);
}

TEST_F(NetworkTest, CookieHeaderFollowsTheKind)
{
    DbNetworkHelper &c = makeClient();
    struct Case
    {
        int kind;
        bool cookie;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true},
                          {6, true},  {7, false}, {8, true}, {9, true}, {10, true}};
    // Without a token: the header goes out empty.
    server.answer("/api/k", QJsonObject{{"resultCode", 1}});
    c.post(url("/api/k"), {}, 6, nullptr);
    bool present = false;
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("cookie", &present), "");
    EXPECT_TRUE(present);

    loginOk(c);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.kind);
        server.clearRequests();
        server.answer("/api/k", QJsonObject{{"resultCode", 1}, {"data", "tok-1"}});
        c.post(url("/api/k"), {{"a", 1}}, k.kind, nullptr);
        ASSERT_EQ(server.requests().size(), 1);
        const QString value = server.requests()[0].header("cookie", &present);
        EXPECT_EQ(present, k.cookie);
        if (k.cookie) {
            EXPECT_EQ(value, "tok-1");
        }
    }
}

TEST(NetworkProtocol, KindsTimeOutsAndUrls)
{
    for (int kind = 0; kind <= 10; ++kind) {
        EXPECT_EQ(NetworkLibraryProtocol::timeoutMs(kind), kind == 0 ? 10000 : 300000) << kind;
        EXPECT_EQ(NetworkLibraryProtocol::sendsCookie(kind), kind != 0 && kind != 7) << kind;
    }
    EXPECT_EQ(NetworkLibraryProtocol::urlFor("10.0.0.2:8080", "/api/login"), "http://10.0.0.2:8080/api/login");
    EXPECT_EQ(NetworkLibraryProtocol::urlFor("https://lib.example:8443", "/api/login"),
              "https://lib.example:8443/api/login");
    EXPECT_EQ(NetworkLibraryProtocol::urlFor("http://host", "/api/x"), "http://host/api/x");
}

TEST_F(NetworkTest, ResultOfEachKindOfReply)
{
    DbNetworkHelper &c = makeClient();
    loginOk(c);
    struct Case
    {
        const char *what;
        QJsonObject answer;
        int kind;
        int expected;
    };
    const Case cases[] = {
        {"non-JSON", QJsonObject{{"raw", "<html>oops</html>"}}, 5, 0},
        {"HTTP error without JSON", QJsonObject{{"raw", ""}, {"status", 500}}, 5, 0},
        {"closed without reply", QJsonObject{{"close", true}}, 6, 0},
        {"top-level array", QJsonObject{{"raw", "[1,2]"}}, 2, 0},
        {"password message", QJsonObject{{"json", QJsonObject{{"resultCode", 1}, {"resultMsg", QString::fromUtf8("密码不正确")}, {"data", "new"}}}}, 0, 2},
        {"user message", QJsonObject{{"json", QJsonObject{{"resultCode", 1}, {"resultMsg", QString::fromUtf8("该用户名不存在")}, {"data", "new"}}}}, 6, 4},
        {"device message", QJsonObject{{"json", QJsonObject{{"resultCode", 1}, {"resultMsg", QString::fromUtf8("用户对应的设备被禁止登录")}, {"data", "new"}}}}, 0, 5},
        {"code 7", QJsonObject{{"json", QJsonObject{{"resultCode", 7}}}}, 2, 7},
        {"code 0", QJsonObject{{"json", QJsonObject{{"resultCode", 0}}}}, 10, 0},
        {"code as text", QJsonObject{{"json", QJsonObject{{"resultCode", "1"}}}}, 2, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        server.answerSequence("/api/r", QJsonArray{k.answer});
        MessageCapture capture;
        EXPECT_EQ(c.post(url("/api/r"), {}, k.kind, nullptr), k.expected);
        if (QString(k.what).startsWith("non-JSON")) {
            EXPECT_TRUE(capture.contains(QString::fromUtf8("解析Json失败 5")));
        }
    }
    // The refusals left the token as it was.
    server.clearRequests();
    server.answer("/api/r", QJsonObject{{"resultCode", 1}});
    c.post(url("/api/r"), {}, 2, nullptr);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].header("cookie"), "tok-1");
}

TEST_F(NetworkTest, RefusedConnectionFailsAtOnceAndSilenceTimesOut)
{
    DbNetworkHelper &c = makeClient();
    // Time-outs left at their full length: a refused connection is a failure, not a time-out.
    EXPECT_EQ(c.post(NetworkLibraryProtocol::urlFor(FakeLibraryServer::closedPortAddress(), "/api/login"), {}, 0,
                     nullptr),
              0);
    EXPECT_EQ(c.post(NetworkLibraryProtocol::urlFor(FakeLibraryServer::closedPortAddress(), "/api/x"), {}, 1,
                     nullptr),
              0);

    // The server never answers: only then is the time-out shortened, to
    // 1.5 s for both kinds (long enough for the request to be sent).
    server.answerSequence("/api/silent", QJsonArray{QJsonObject{{"silent", true}}});
    for (int kind : {0, 6}) {
        SCOPED_TRACE(kind);
        FixedWaits::setScale(kind == 0 ? 0.15 : 0.005);
        EXPECT_EQ(c.post(url("/api/silent"), {}, kind, nullptr), 3);
    }
    // The aborted requests reached the server and were dropped by the client.
    EXPECT_TRUE(waitFor([&] { return server.requestsTo("/api/silent").size() == 2; }));
}

TEST(NetworkProtocol, FormsCarryExactlyTheirKeys)
{
    const QStringList cloud = {"average",      "comment",      "hqilevel",    "incident_wavelength", "integrationtime",
                               "intensity",    "laserpower",   "materialbatch", "materialcode",       "materialname",
                               "model",        "offline",      "pixelnumber", "ramanlength",         "ramanshift",
                               "ramanspec",    "serialnumber", "slotid",      "uuid",                "wavelength"};
    const QStringList upload = {
        "average",     "batch",        "casno",       "casnumber",  "cateid",       "catename",      "catenumber",
        "comment",     "createdate",   "formula",     "gpsinfo",    "hsnumber",     "images",        "incident_wavelength",
        "inckikey",    "integrationtime", "intensity", "iupacname", "laserpower",   "materialbatch", "materialcode",
        "materialname", "model",       "modifydate",  "molecular",  "name",         "peakindex",     "peakintensity",
        "peaklength",  "peakshift",    "pixelnumber", "property",   "provider",     "purity",        "purpose",
        "ramanlength", "ramanshift",   "ramanspec",   "remark",     "reserve1",     "reserve2",      "reserve3",
        "serialnumber", "storage",     "toxicology",  "userid",     "username",     "uuid",          "wavelength",
        "weight"};
    const QStringList update = {
        "average",     "batch",        "casenumber",  "casnumber",  "cateid",       "catename",      "catenumber",
        "comment",     "createdate",   "formula",     "gpsinfo",    "hsnumber",     "id",            "images",
        "incident_wavelength", "inckikey", "integrationtime", "intensity", "iupacname", "laserpower", "materialbatch",
        "materialcode", "materialname", "minPack",    "model",      "modifydate",   "molecular",     "name",
        "peakindex",   "peakintensity", "peaklength", "peakshift",  "pixelnumber",  "property",      "purity",
        "purpose",     "ramanlength",  "ramanshift",  "ramanspec",  "remark",       "reserve1",      "reserve2",
        "reserve3",    "serialnumber", "storage",     "toxicology", "userid",       "username",      "uuid",
        "wavelength",  "weight"};
    EXPECT_EQ(cloud.size(), 20);
    EXPECT_EQ(upload.size(), 50);
    EXPECT_EQ(update.size(), 51);

    const QVariantMap request = {{"model", "M1"}, {"serialnumber", "S9"}, {"laserlength", 785.0}, {"intgrtime", 100.0f}};
    const QVariantMap c = NetworkLibraryProtocol::cloudSearchForm(request);
    EXPECT_EQ(QStringList(c.keys()), cloud);
    EXPECT_EQ(c["uuid"].toString(), "M1S9");
    EXPECT_EQ(c["incident_wavelength"].toDouble(), 785.0);
    EXPECT_EQ(c["materialname"].toString(), " ");
    EXPECT_EQ(c["offline"].toInt(), 0);
    EXPECT_GT(c["slotid"].toULongLong(), 1600000000ULL);

    const QVariantMap record = {{"name", "苯"}, {"casno", "71-43-2"}, {"inchikey", "IK"}, {"createdate", "2024-01-01 00:00:00"},
                                {"peak_shift", "[1,2]"}, {"peak_intensity", "[3,4]"}, {"laserlength", 785}};
    const QVariantMap u = NetworkLibraryProtocol::uploadForm(record, "tarvexplus", "tarvexplus", "user");
    EXPECT_EQ(QStringList(u.keys()), upload);
    EXPECT_EQ(u["casnumber"].toString(), "71-43-2");
    EXPECT_EQ(u["inckikey"].toString(), "IK");
    EXPECT_EQ(u["materialcode"].toString(), "2024-01-01 00:00:00");
    EXPECT_EQ(u["materialname"].toString(), QString::fromUtf8("苯"));
    EXPECT_EQ(u["peakshift"].toString(), "[1,2]");
    EXPECT_EQ(u["peakintensity"].toString(), "[3,4]");
    EXPECT_EQ(u["userid"].toString(), "1");
    EXPECT_EQ(u["purity"].toInt(), 1);
    EXPECT_EQ(u["username"].toString(), "user");
    const QString uuid = u["uuid"].toString();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(uuid).hasMatch())
        << uuid.toStdString();
    EXPECT_NE(NetworkLibraryProtocol::uploadForm(record, "m", "s", "u")["uuid"], u["uuid"]);

    const QVariantMap downloaded = {{"id", 12}, {"casenumber", "c1"}, {"casnumber", "c2"}, {"minPack", "mp"},
                                    {"uuid", "keep"}, {"peak_shift", "[5]"}, {"intgrtime", 30}};
    const QVariantMap d = NetworkLibraryProtocol::updateForm(downloaded, "tarvexplus", "tarvexplus", "user");
    EXPECT_EQ(QStringList(d.keys()), update);
    EXPECT_EQ(d["id"].toInt(), 12);
    EXPECT_EQ(d["casenumber"].toString(), "c1");
    EXPECT_EQ(d["casnumber"].toString(), "c2");
    EXPECT_EQ(d["minPack"].toString(), "mp");
    EXPECT_EQ(d["uuid"].toString(), "keep");
    EXPECT_EQ(d["peakshift"].toString(), "[5]");
    EXPECT_EQ(d["integrationtime"].toInt(), 30);
}
