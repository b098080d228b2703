// TcpServer against an independent Python client over real TCP on 127.0.0.1:
// every reply operation decoded in Python, bad and slow clients, one client at a
// time, the listen address and the accepted peers.
#include "app/ConfigManager.h"
#include "ServerFixture.h"
#include "veltraRemote.pb.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QTcpServer>

namespace {

// Turns a JSON literal from the tables into an array. A typo in the literal fails the running test
// through EXPECT_EQ and prints the text, but execution goes on with an empty array. ASSERT_EQ
// cannot be used here because it returns void from a function that has a value to return.
QJsonArray parseArray(const char *json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.array();
}

// Builds one instruction of the Python client's script. The argument is taken by value, so the
// caller's object is untouched, and insert replaces an "op" key that was already in it.
QJsonObject step(const QString &op, QJsonObject more = {})
{
    more.insert("op", op);
    return more;
}

// The resulting arrays are compared with operator==, so a double has to come back from Python with
// exactly the same value; there is no tolerance.
QJsonArray toJson(const QVector<double> &values)
{
    QJsonArray out;
    for (double v : values)
        out.append(v);
    return out;
}

// One row of the reply table: the id the client sends, the server call that answers it, and the
// frames the client must then decode. The two ids need not match: request 47 is answered by a
// frame with id 0.
struct ReplyCase
{
    int requestId;
    std::function<void(TcpServer &)> reply;
    // An empty array means that no reply may come, and the client is then given no read step. A
    // frame may also hold "length", which is compared only where it is present.
    QJsonArray expected; // frames: {"id": ..., "fields": {...}}
};

// Builds a spectrum row in which only id, name and values vary. With no values the decoded row has
// no "spectrum" key at all, as the "water" row in the table shows, so an empty list must be
// expected as a missing field and not as [].
Veltra::DatabaseSpectrumData spectrumRow(int id, const char *name, std::initializer_list<double> values)
{
    Veltra::DatabaseSpectrumData row;
    row.mutable_info()->set_name(name);
    row.mutable_info()->set_categoryid(3);
    row.mutable_info()->set_integraltime(1000);
    row.mutable_info()->set_laserpower(350);
    row.mutable_info()->set_iupacname("ethanol");
    row.mutable_info()->set_formula("C2H6O");
    row.mutable_info()->set_casno("64-17-5");
    // 46.0625 is 46 + 1/16, which a float holds exactly. A value such as 46.07 would change when
    // widened to double and would no longer equal the number in the expected JSON.
    row.mutable_info()->set_molecularweight(46.0625f);
    row.set_spectrumid(id);
    row.set_createtime(1700000000);
    row.set_modifytime(1700000100);
    for (double v : values)
        row.add_spectrum(v);
    return row;
}

// An empty description and a zero count are expected to vanish from the decoded row:
// categoryRow(2, "polymers", "", 0) comes back without "categoryDescribe" and "spectrumCount".
Veltra::DatabaseCategoryInfo categoryRow(int id, const char *name, const char *describe, uint count)
{
    Veltra::DatabaseCategoryInfo row;
    row.set_categoryid(id);
    row.set_categoryname(name);
    row.set_categorydescribe(describe);
    row.set_spectrumcount(count);
    row.set_createtime(1600000000);
    row.set_modifytime(1600000500);
    return row;
}

// Builds the table that drives the reply test. Fields at their default value are left out of the
// expected JSON, so a head with code 0 is written as {"msg": ...} alone, and an id appears more
// than once where its reply depends on the arguments. The order of the rows is the order in which
// the client sends its requests.
std::vector<ReplyCase> replyCases()
{
    using S = TcpServer;
    // The length is passed explicitly because the data holds a zero byte at index 8; measured as a
    // C string it would end there and lose the last three of its 11 bytes.
    const QByteArray image("\x89PNG\r\n\x1a\n\x00\xff\x10", 11);
    // Kept out of the table because its arrays are generated. The reply call takes wavelengths,
    // dark, light in that order, while the fields are matched by name, so the row for id 6 and the
    // row for id 34 both check which array lands in which field.
    QJsonObject collect{{"head", QJsonObject{{"msg", "success"}}},
                        {"lightSpectrum", toJson(testLight())},
                        {"darkSpectrum", toJson(testDark())},
                        {"wavelength", toJson(testWavelengths())}};
    // Several rows pin down special results: status false for id 18 gives code 1 and "faild", but
    // for id 29 it only drops "ready"; empty wavelength, Raman shift and processed spectrum lists
    // become errors with code 1, while an empty search result is still a success.
    std::vector<ReplyCase> cases = {
        {1, [](S &s) { s.replySetIntegralTime(0, "succsss"); }, parseArray(R"([{"id":1,"fields":{"head":{"msg":"succsss"}}}])")},
        {2, [](S &s) { s.replySetLaserPower(0, "succsss"); }, parseArray(R"([{"id":2,"fields":{"head":{"msg":"succsss"}}}])")},
        {3, [](S &s) { s.replySetLaserMode(1, "激光器未连接"); }, parseArray(R"([{"id":3,"fields":{"head":{"code":1,"msg":"激光器未连接"}}}])")},
        {4, [](S &s) { s.replySetHardAverageCount(0, "succsss"); }, parseArray(R"([{"id":4,"fields":{"head":{"msg":"succsss"}}}])")},
        {5, [](S &s) { s.replySetSoftAverageCount(0, "succsss"); }, parseArray(R"([{"id":5,"fields":{"head":{"msg":"succsss"}}}])")},
        {6, [](S &s) { s.replyCollectSpectrum(0, "success", testWavelengths(), testDark(), testLight()); },
         QJsonArray{QJsonObject{{"id", 6}, {"fields", collect}}}},
        {7, [](S &s) { s.replySetBoxcar(0, "succsss"); }, parseArray(R"([{"id":7,"fields":{"head":{"msg":"succsss"}}}])")},
        {8, [](S &s) { s.replySetRunMode(0, "success"); }, parseArray(R"([{"id":8,"fields":{"head":{"msg":"success"}}}])")},
        {9, [](S &s) { s.replySaveDarkSpectrum(2, "没有找到合适的光谱仪器设备"); },
         parseArray(R"([{"id":9,"fields":{"head":{"code":2,"msg":"没有找到合适的光谱仪器设备"}}}])")},
        {10, [](S &s) { s.replySaveLightSpectrum(2, "请先采集图谱后才能保存背景"); },
         parseArray(R"([{"id":10,"fields":{"head":{"code":2,"msg":"请先采集图谱后才能保存背景"}}}])")},
        {11, [](S &s) { s.replyDatabaseAddLastCollectedSpectrum(0, "success"); }, parseArray(R"([{"id":11,"fields":{"head":{"msg":"success"}}}])")},
        {12, [](S &s) { s.replyDatabaseDeleteSpectrum(1, "faild"); }, parseArray(R"([{"id":12,"fields":{"head":{"code":1,"msg":"faild"}}}])")},
        {13, [](S &s) { s.replyDatabaseModifySpectrumInfo(0, "success"); }, parseArray(R"([{"id":13,"fields":{"head":{"msg":"success"}}}])")},
        {14, [](S &s) { s.replyDatabaseSearchSpectrum(7, {spectrumRow(12, "乙醇", {1.5, -2.25}), spectrumRow(9, "water", {})}); },
         parseArray(R"([{"id":14,"fields":{"head":{"msg":"success"},"totalSize":7,"databaseSpectrumDatas":[
            {"info":{"name":"乙醇","categoryID":3,"integralTime":1000,"laserPower":350,"IUPACname":"ethanol","formula":"C2H6O","CASno":"64-17-5","molecularWeight":46.0625},
             "spectrumID":12,"createTime":1700000000,"modifyTime":1700000100,"spectrum":[1.5,-2.25]},
            {"info":{"name":"water","categoryID":3,"integralTime":1000,"laserPower":350,"IUPACname":"ethanol","formula":"C2H6O","CASno":"64-17-5","molecularWeight":46.0625},
             "spectrumID":9,"createTime":1700000000,"modifyTime":1700000100}]}}])")},
        {14, [](S &s) { s.replyDatabaseSearchSpectrum(0, {}); }, parseArray(R"([{"id":14,"fields":{"head":{"msg":"success"}}}])")},
        {15, [](S &s) { s.replyGetLaserChannel(0, "success"); }, parseArray(R"([{"id":15,"fields":{"head":{"msg":"success"}}}])")},
        {16, [](S &s) { s.replySwitchedLaserChannel(0, "success"); }, parseArray(R"([{"id":16,"fields":{"head":{"msg":"success"}}}])")},
        {17, [](S &s) { s.replyGetSpectrumPixel(2048); }, parseArray(R"([{"id":17,"fields":{"head":{"msg":"success"},"pixel":2048}}])")},
        {18, [](S &s) { s.replyGetSpectrumStatus(true); }, parseArray(R"([{"id":18,"fields":{"head":{"msg":"success"},"ready":true}}])")},
        {18, [](S &s) { s.replyGetSpectrumStatus(false); }, parseArray(R"([{"id":18,"fields":{"head":{"code":1,"msg":"faild"}}}])")},
        {19, [](S &s) { s.replyGetLaserStatus(1, "faild"); }, parseArray(R"([{"id":19,"fields":{"head":{"code":1,"msg":"faild"}}}])")},
        {20, [](S &s) { s.replyMotorResetToZero(0, "success"); }, parseArray(R"([{"id":20,"fields":{"head":{"msg":"success"}}}])")},
        {21, [](S &s) { s.replyMotorStop(0, "success"); }, parseArray(R"([{"id":21,"fields":{"head":{"msg":"success"}}}])")},
        {22, [](S &s) { s.replyGetMotorPosition(0, "success"); }, parseArray(R"([{"id":22,"fields":{"head":{"msg":"success"}}}])")},
        {23, [](S &s) { s.replyMotorMoveToPosition(1, "faild"); }, parseArray(R"([{"id":23,"fields":{"head":{"code":1,"msg":"faild"}}}])")},
        {24, [](S &s) { s.replyMotorMoveDistance(1, "电机未就绪"); }, parseArray(R"([{"id":24,"fields":{"head":{"code":1,"msg":"电机未就绪"}}}])")},
        {25, [](S &) {}, QJsonArray()},
        {28, [](S &s) { s.replyGetPhotoSwitchStatus(0, "success"); }, parseArray(R"([{"id":28,"fields":{"head":{"msg":"success"}}}])")},
        {29, [](S &s) { s.replyGetMotorStatus(true); }, parseArray(R"([{"id":29,"fields":{"head":{"msg":"success"},"ready":true}}])")},
        {29, [](S &s) { s.replyGetMotorStatus(false); }, parseArray(R"([{"id":29,"fields":{"head":{"msg":"success"}}}])")},
        {30, [](S &s) { s.replySetPrehandling(0, "success"); }, parseArray(R"([{"id":30,"fields":{"head":{"msg":"success"}}}])")},
        {31, [](S &s) { s.replyCollectWavelengths({500.5, 501.25, 502.0}); },
         parseArray(R"([{"id":31,"fields":{"head":{"msg":"success"},"wavelengths":[500.5,501.25,502.0]}}])")},
        {31, [](S &s) { s.replyCollectWavelengths({}); }, parseArray(R"([{"id":31,"fields":{"head":{"code":1,"msg":"faild"}}}])")},
        {32, [](S &s) { s.replyCollectRamanShift({238.85, -12.5}); },
         parseArray(R"([{"id":32,"fields":{"head":{"msg":"success"},"ramanshift":[238.85,-12.5]}}])")},
        {32, [](S &s) { s.replyCollectRamanShift({}); }, parseArray(R"([{"id":32,"fields":{"head":{"code":1,"msg":"faild"}}}])")},
        {33, [](S &s) {
             // The second map gives purity as a string and fcorr as an integer on purpose: both
             // must reach the client as the numbers 12.5 and 61.0, just like the doubles in the
             // first map.
             s.replyDetectionSpectrum({QVariantMap{{"name", "聚苯乙烯"}, {"purity", 87.5}, {"fcorr", 99.25}},
                                       QVariantMap{{"name", "PMMA"}, {"purity", "12.5"}, {"fcorr", 61}}});
         },
         parseArray(R"([{"id":33,"fields":{"results":[{"name":"聚苯乙烯","purity":87.5,"fcorr":99.25},{"name":"PMMA","purity":12.5,"fcorr":61.0}]}}])")},
        {33, [](S &s) { s.replyDetectionSpectrum({}); }, parseArray(R"([{"id":33,"length":0,"fields":{}}])")},
        {34, [](S &s) { s.replyContinueCollectSpectrum(0, "success", {700.0, 701.0}, {10.0, 11.0}, {100.0, 200.0}); },
         parseArray(R"([{"id":34,"fields":{"head":{"msg":"success"},"lightSpectrum":[100.0,200.0],"darkSpectrum":[10.0,11.0],"wavelength":[700.0,701.0]}}])")},
        {35, [](S &s) { s.replyStopContinueCollectSpectrum(0, "success"); }, parseArray(R"([{"id":35,"fields":{"head":{"msg":"success"}}}])")},
        {36, [](S &s) {
             // One request, two frames: the point and then the finished flag, both under id 36.
             // The expected array has two entries, so the client is told to read two frames before
             // it sends its next request.
             s.replyHyperspectralCollectPoint(3, 4, {5.0, 6.5}, {1.0, 1.5});
             s.replyHyperspectralCollectFinished(true);
         },
         parseArray(R"([{"id":36,"fields":{"indexX":3,"indexY":4,"lightSpectrum":[5.0,6.5],"darkSpectrum":[1.0,1.5]}},
                        {"id":36,"fields":{"isFinished":true}}])")},
        {37, [](S &s) { s.replyStopHyperspectralCollect(); }, parseArray(R"([{"id":37,"fields":{"head":{"msg":"success"}}}])")},
        {38, [image](S &s) { s.replyGetHyperspectralImg(640, 480, image); },
         parseArray(R"([{"id":38,"fields":{"width":640,"height":480,"imgData":{"hex":"89504e470d0a1a0a00ff10"}}}])")},
        {39, [](S &s) { s.replyDatabaseAddCategory(0, "success"); }, parseArray(R"([{"id":39,"fields":{"head":{"msg":"success"}}}])")},
        {40, [](S &s) { s.replyDatabaseDeleteCategory(1, "faild"); }, parseArray(R"([{"id":40,"fields":{"head":{"code":1,"msg":"faild"}}}])")},
        {41, [](S &s) { s.replyDatabaseModifyCategory(0, "success"); }, parseArray(R"([{"id":41,"fields":{"head":{"msg":"success"}}}])")},
        {42, [](S &s) { s.replyDatabaseSearchCategory(5, {categoryRow(8, "矿物", "天然矿物", 12), categoryRow(2, "polymers", "", 0)}); },
         parseArray(R"([{"id":42,"fields":{"head":{"msg":"success"},"totalSize":5,"databaseCategoryInfos":[
            {"categoryID":8,"categoryName":"矿物","categoryDescribe":"天然矿物","spectrumCount":12,"createTime":1600000000,"modifyTime":1600000500},
            {"categoryID":2,"categoryName":"polymers","createTime":1600000000,"modifyTime":1600000500}]}}])")},
        {43, [](S &s) { s.replySetLampSwitch(0, "success"); }, parseArray(R"([{"id":43,"fields":{"head":{"msg":"success"}}}])")},
        // The heartbeat head is {0, "success"} whatever it is given; "time" is checked apart.
        {44, [](S &s) { s.replyHeartBeat(5, "x"); }, parseArray(R"([{"id":44,"fields":{"head":{"msg":"success"}}}])")},
        {45, [](S &s) { s.replySubsectionIntegral(0, "success"); }, parseArray(R"([{"id":45,"fields":{"head":{"msg":"success"}}}])")},
        {46, [](S &s) { s.replyGetTheProcessedSpectrum({3.5, 4.75}); },
         parseArray(R"([{"id":46,"fields":{"head":{"msg":"success"},"spectrum":[3.5,4.75]}}])")},
        {46, [](S &s) { s.replyGetTheProcessedSpectrum({}); }, parseArray(R"([{"id":46,"fields":{"head":{"code":1,"msg":"不存在有效的图谱"}}}])")},
        {0, [](S &s) { s.replyUndefinedCommand(); }, parseArray(R"([{"id":0,"fields":{"code":404,"msg":"undefined command"}}])")},
        {47, [](S &s) { s.replyUndefinedCommand(); }, parseArray(R"([{"id":0,"fields":{"code":404,"msg":"undefined command"}}])")},
        {17, [](S &s) { s.replyHeadOnly(17, 1, "faild"); }, parseArray(R"([{"id":17,"fields":{"head":{"code":1,"msg":"faild"}}}])")},
    };
    return cases;
}

} // namespace

// Adds nothing of its own; the port, the server, the queued answers and the recorded requests and
// states used below are all inherited through ServerFixture.
class ServerTransportTest : public ServerFixture
{
};

// Sends every row of the table over a single connection and compares the decoded frames in order.
// Script and answer queue are built in the same loop, so they stay in step; a new reply operation
// needs only a new row in replyCases().
TEST_F(ServerTransportTest, EveryReplyOperationDecodesInPythonAsTabled)
{
    const std::vector<ReplyCase> cases = replyCases();
    QJsonArray steps{step("connect")};
    for (const ReplyCase &c : cases) {
        answers.push_back({c.requestId, c.reply});
        steps.append(step("send", {{"id", c.requestId}}));
        // A row without expected frames gets no read step, since the client would wait for a reply
        // that must not come. A stray reply to id 25 would be picked up by the read of the
        // following request, where its id would not match.
        if (!c.expected.isEmpty())
            steps.append(step("read", {{"count", c.expected.size()}}));
    }
    steps.append(step("close"));
    // Taken before the client starts, and again after it has finished, in whole seconds. The
    // heartbeat time must lie between the two, both ends included, because the whole exchange may
    // fit into one second.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(port, steps));
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    // Every queued answer must have been used, and used for the request it was queued for;
    // otherwise the frame comparison below would be checking the wrong calls.
    EXPECT_TRUE(answerMismatches.isEmpty());
    EXPECT_TRUE(answers.empty());
    QList<QJsonObject> frames = peer.eventsOf("frame");
    // Runs on across all rows and is not reset for each one, because a row can take no frame, one
    // frame or two.
    int index = 0;
    for (const ReplyCase &c : cases) {
        for (const QJsonValue &want : c.expected) {
            // Has to be an ASSERT: the next line indexes the list, which would be out of range if
            // the client had received fewer frames than the table expects.
            ASSERT_LT(index, frames.size()) << "request " << c.requestId;
            QJsonObject got = frames[index++];
            const QJsonObject expect = want.toObject();
            SCOPED_TRACE("request " + std::to_string(c.requestId));
            EXPECT_EQ(got.value("id").toInt(), expect.value("id").toInt());
            EXPECT_TRUE(got.value("magic_ok").toBool());
            EXPECT_TRUE(got.value("reserved_zero").toBool());
            EXPECT_FALSE(got.contains("parse_error"));
            // Used for the empty detection result of id 33, where no decoded field could tell a
            // correct reply from a broken one: the frame must be a header that announces a payload
            // of 0 bytes.
            if (expect.contains("length")) {
                EXPECT_EQ(got.value("length").toInt(), expect.value("length").toInt());
            }
            // A copy, so that the changing "time" can be taken out of the heartbeat reply before
            // the comparison.
            QJsonObject fields = got.value("fields").toObject();
            if (c.requestId == 44) {
                const qint64 time = qint64(fields.value("time").toDouble());
                EXPECT_GE(time, before);
                EXPECT_LE(time, after);
                fields.remove("time");
            }
            // Whole objects are compared, so an unexpected extra field fails the test just as a
            // missing or wrong one does. Only the first 400 bytes are printed to keep long spectra
            // out of the log.
            EXPECT_EQ(fields, expect.value("fields").toObject())
                << QJsonDocument(fields).toJson(QJsonDocument::Compact).left(400).toStdString();
        }
    }
    EXPECT_EQ(index, frames.size()) << "no reply beyond the table (none for the reserved id 25)";
}

// Shows both ways in which an id can go without a normal reply. Ids outside the known range are
// answered with the 404 message, and 25 to 27 produce nothing, which the client proves by asking
// for 17 afterwards.
TEST_F(ServerTransportTest, UnknownIdsAreAnswered404UnderIdZeroAndReservedIdsNotAtAll)
{
    QJsonArray steps{step("connect")};
    // Covers zero, the first id after the highest one in use (46), one far above it, and a
    // negative one.
    for (int id : {0, 47, 100, -3})
        steps.append(step("send", {{"id", id}}));
    steps.append(step("read", {{"count", 4}}));
    // The silent ids must come before 17. TCP keeps the order, so a reply to one of them would
    // arrive ahead of the reply to 17 and be taken by the single read that follows.
    for (int id : {25, 26, 27, 17})
        steps.append(step("send", {{"id", id}}));
    steps.append(step("read"));
    steps.append(step("close"));
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(port, steps));
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    const QList<QJsonObject> frames = peer.eventsOf("frame");
    // Four 404 frames and one for id 17. ASSERT protects the fixed indexes 0 to 4 used below.
    ASSERT_EQ(frames.size(), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frames[i].value("id").toInt(), 0);
        EXPECT_EQ(frames[i].value("fields").toObject(), (QJsonObject{{"code", 404}, {"msg", "undefined command"}}));
    }
    // The ping after the reserved ids is the next thing that arrives.
    EXPECT_EQ(frames[4].value("id").toInt(), 17);
}

// Checks that a large reply is neither cut nor altered. The length 16384 is 2^14, one more than a
// two-byte varint can hold, hence three bytes. The 9 bytes of the head are tag, length and the
// seven letters of "success", its code 0 being left out. In total 3 x 16388 + 11 = 49175 bytes.
TEST_F(ServerTransportTest, ACollectedSpectrumOf3x2048DoublesArrivesWhole)
{
    QJsonArray steps{step("connect"), step("send", {{"id", 6}}), step("read"), step("close")};
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(port, steps));
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    const QList<QJsonObject> frames = peer.eventsOf("frame");
    ASSERT_EQ(frames.size(), 1);
    const QJsonObject fields = frames[0].value("fields").toObject();
    EXPECT_EQ(fields.value("lightSpectrum").toArray(), toJson(testLight()));
    EXPECT_EQ(fields.value("darkSpectrum").toArray(), toJson(testDark()));
    EXPECT_EQ(fields.value("wavelength").toArray(), toJson(testWavelengths()));
    // Packed doubles: 3 x (tag, 3-byte length varint of 16384, 2048 x 8) plus the head (tag, length, 9 bytes).
    EXPECT_EQ(frames[0].value("length").toInt(), 3 * (1 + 3 + 2048 * 8) + 2 + 9);
}

// Runs each kind of broken client against the same server, followed at once by a proper client
// "b". What matters is the second half: the slot must be free again and no byte of the first
// client may remain in the receive buffer.
TEST_F(ServerTransportTest, BadClientsAreDroppedAndTheNextClientIsServed)
{
    // A complete frame for id 17 with an empty payload. It serves once as a valid start before a
    // bad header, and once cut to 20 bytes as an incomplete one.
    const QByteArray good = RemoteTest::pythonHeader(0, 17);
    struct BadCase
    {
        const char *name;
        QByteArray bytes;
        bool serverCloses; // false: the client leaves on its own, mid-frame
    };
    // Each entry breaks one thing: the first has a payload that fits its announced 4 bytes, so
    // only the magic is wrong. The cast to qint64 is needed because 1 << 40 does not fit an int.
    // In the last two nothing sent is wrong yet, so the server can only wait, and the client has
    // to leave.
    const BadCase cases[] = {
        {"bad magic", RemoteTest::pythonHeader(4, 1, "VELTRAHEAX") + "abcd", true},
        {"oversized length 2^40", RemoteTest::pythonHeader(qint64(1) << 40, 1) + QByteArray(100, 'x'), true},
        {"negative length", RemoteTest::pythonHeader(-20, 1), true},
        {"good frame then bad magic", good + RemoteTest::pythonHeader(0, 1, "XELTRAHEAD"), true},
        {"truncated: 1000 announced, 10 sent", RemoteTest::pythonHeader(1000, 1) + QByteArray(10, 'y'), false},
        {"half a header", good.left(20), false},
    };
    Veltra::SetIntegralTimeReq after;
    after.set_time(777);
    // Raw bytes travel through the JSON script as hex text and are turned back by the Python side.
    const QString afterHex = QString::fromLatin1(QByteArray::fromStdString(after.SerializeAsString()).toHex());
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The server and its records outlive each pass, so without clearing them the ids and the
        // first and last state checked below would include those of earlier cases.
        requests.clear();
        states.clear();
        QJsonArray steps{step("connect"), step("raw", {{"hex", QString::fromLatin1(c.bytes.toHex())}})};
        steps.append(c.serverCloses ? step("expect_close") : step("close"));
        // This step makes a request of its own, which is the 17 in front of the 1 in the expected
        // ids. Its reply shows up as a "served" event and is not counted among the "frame" events.
        steps.append(step("connect_served", {{"conn", "b"}}));
        steps.append(step("send", {{"conn", "b"}, {"id", 1}, {"payload_hex", afterHex}}));
        steps.append(step("read", {{"conn", "b"}}));
        steps.append(step("close", {{"conn", "b"}}));
        RemoteTest::PythonPeer peer;
        ASSERT_TRUE(peer.startClient(port, steps));
        ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
        // The case is recognised by its name, so renaming that entry would silently change the
        // expected frame count and ids.
        const bool goodFirst = QByteArray(c.name).startsWith("good frame");
        if (c.serverCloses) {
            EXPECT_FALSE(peer.eventsOf("closed").isEmpty());
        }
        ASSERT_FALSE(peer.eventsOf("served").isEmpty());
        // The good frame before a bad one is still answered.
        const QList<QJsonObject> frames = peer.eventsOf("frame");
        // Normally only the reply to b's request 1; with the good frame in front there is also the
        // reply the first client got before it was dropped.
        ASSERT_EQ(frames.size(), goodFirst ? 2 : 1);
        EXPECT_EQ(frames.last().value("fields").toObject(), (QJsonObject{{"head", QJsonObject{{"msg", "succsss"}}}}));
        // The bad client's bytes reached no handler (apart from a good frame before its bad one)
        // and left nothing that was glued to the next client's frames.
        QList<int> ids;
        for (const auto &r : requests)
            ids << r.first.commandId;
        // In the good-first case the ids are the valid frame of the bad client, the request of
        // connect_served, and b's request 1. No id of a broken header may appear.
        const QList<int> expected = goodFirst ? QList<int>{17, 17, 1} : QList<int>{17, 1};
        EXPECT_EQ(ids, expected);
        ASSERT_FALSE(requests.isEmpty());
        // Compared byte by byte: leftovers of the dropped client would shift or lengthen this
        // payload.
        EXPECT_EQ(requests.last().second, QByteArray::fromHex(afterHex.toLatin1()));
        // The client process has ended, but the server learns of the disconnect only through its
        // event loop. Without this wait the last recorded state could still be ConnectedState.
        EXPECT_TRUE(RemoteTest::waitFor([&] { return !server->isConnected(); }));
        EXPECT_EQ(states.first(), QAbstractSocket::ConnectedState);
        EXPECT_EQ(states.last(), QAbstractSocket::UnconnectedState);
    }
}

// The transport must put a slowly arriving frame together and deliver it once, and must pass on a
// payload without judging its content. Two requests and two replies show that the unreadable
// payload did not cost the client its connection.
TEST_F(ServerTransportTest, SlowFramesAndPayloadsThatDoNotParseAreHandedOn)
{
    Veltra::SetIntegralTimeReq req;
    req.set_time(123456);
    const QString hex = QString::fromLatin1(QByteArray::fromStdString(req.SerializeAsString()).toHex());
    QJsonArray steps{step("connect"),
                     step("slow", {{"id", 1}, {"payload_hex", hex}, {"delay", 0.005}}),
                     step("read"),
                     step("send", {{"id", 1}, {"payload_hex", "ffffffff"}}),
                     step("read"),
                     step("close")};
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(port, steps));
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    EXPECT_EQ(peer.eventsOf("frame").size(), 2);
    ASSERT_EQ(requests.size(), 2);
    Veltra::SetIntegralTimeReq got;
    ASSERT_TRUE(got.ParseFromArray(requests[0].second.constData(), requests[0].second.size()));
    EXPECT_EQ(got.time(), 123456u);
    // All four bytes have the top bit set, which in a varint means that another byte follows, so
    // the message ends in the middle of its first tag. The handler still receives the bytes
    // unchanged, and it is the parse that fails.
    EXPECT_EQ(requests[1].second, QByteArray::fromHex("ffffffff"));
    EXPECT_FALSE(got.ParseFromArray(requests[1].second.constData(), requests[1].second.size()));
}

// The first client is served and then pauses while the test looks at the server. Next "b" connects
// and must be closed, the first connection still gets its answer to 18, and after it has closed
// "c" can take its place.
TEST_F(ServerTransportTest, ASecondClientIsClosedAtOnceAndTheFirstKeepsWorking)
{
    QJsonArray steps{step("connect"),
                     step("send", {{"id", 17}}),
                     step("read"),
                     step("mark", {{"text", "first served"}}),
                     step("wait_go"),
                     step("connect", {{"conn", "b"}}),
                     step("expect_close", {{"conn", "b"}}),
                     step("send", {{"id", 18}}),
                     step("read"),
                     step("close"),
                     step("connect_served", {{"conn", "c"}}),
                     step("close", {{"conn", "c"}})};
    RemoteTest::PythonPeer peer;
    ASSERT_TRUE(peer.startClient(port, steps));
    // Carries the client's own port number. The wait for "mark" that follows ensures that a reply
    // has been read, so the server has certainly accepted this client before its peer address is
    // examined.
    const QJsonObject first = peer.waitEvent("connected");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(peer.waitEvent("mark").isEmpty());
    EXPECT_EQ(server->peerAddress(), QString("127.0.0.1"));
    // The server's view of the remote port must equal the client's local port, which proves that
    // the two ends belong to the same connection.
    EXPECT_EQ(server->peerPort(), quint16(first.value("local_port").toInt()));
    // The peer holds until the server has been looked at: its later clients replace the peer.
    peer.proceed();
    ASSERT_TRUE(peer.finish()) << peer.errors().toStdString();
    const QList<QJsonObject> closed = peer.eventsOf("closed");
    // Exactly one connection was closed by the server, that of "b"; the first client's reply to 18
    // confirms that it was not the one.
    ASSERT_EQ(closed.size(), 1);
    const QList<QJsonObject> frames = peer.eventsOf("frame");
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].value("id").toInt(), 17);
    EXPECT_EQ(frames[1].value("id").toInt(), 18);
    EXPECT_FALSE(peer.eventsOf("served").isEmpty());
    // Two clients were held in turn; the refused one never counted.
    EXPECT_EQ(states.count(QAbstractSocket::ConnectedState), 2);
}

// Three ways for startListen() to fail: a port in use, text that is no address, and a valid
// address that this machine does not have. Each must return false and leave a reason in
// listenError().
TEST_F(ServerTransportTest, AFailedListenIsReportedWithItsReason)
{
    // Listening on port 0 lets the system pick a free port, and the holder stays alive to the end
    // of the test, so the port remains occupied while the second server tries it.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    TcpServer taken(holder.serverPort());
    EXPECT_FALSE(taken.startListen());
    EXPECT_FALSE(taken.listenError().isEmpty());
    EXPECT_FALSE(taken.isListening());

    ConfigManager::getInstance()->setRemoteListenAddress("999.1.2.3");
    // With port 0 the port cannot be the cause, so the failure comes from the address alone. 999
    // is above 255 and therefore no valid IPv4 part, and the message must quote the configured
    // text.
    TcpServer badAddress(0);
    EXPECT_FALSE(badAddress.startListen());
    EXPECT_TRUE(badAddress.listenError().contains("999.1.2.3"));

    // 198.51.100.7 is a documentation address no interface here holds.
    ConfigManager::getInstance()->setRemoteListenAddress("198.51.100.7");
    TcpServer notLocal(0);
    EXPECT_FALSE(notLocal.startListen());
    EXPECT_FALSE(notLocal.listenError().isEmpty());
}

// Connects to one of the machine's own non-loopback addresses. The system then uses that address
// as the source too, so a local client looks like a remote peer and no second machine is needed.
TEST_F(ServerTransportTest, OnlyLoopbackAndAllowedPeersAreServed)
{
    QString external;
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            external = a.toString();
            break;
        }
    }
    if (external.isEmpty())
        GTEST_SKIP() << "no non-loopback IPv4 address on this machine";
    // True only if exactly one reply came and the server did not close the connection. The port is
    // read when the lambda is called, so each run uses the one set by the latest startServer().
    auto run = [&](bool expectServed) {
        QJsonArray steps{step("connect", {{"host", external}})};
        steps.append(expectServed ? step("send", {{"id", 17}}) : step("expect_close"));
        if (expectServed)
            steps.append(step("read"));
        steps.append(step("close"));
        RemoteTest::PythonPeer peer;
        EXPECT_TRUE(peer.startClient(port, steps));
        EXPECT_TRUE(peer.finish()) << peer.errors().toStdString();
        return peer.eventsOf("frame").size() == 1 && peer.eventsOf("closed").isEmpty();
    };
    // Listening on every address: loopback is served, the machine's own other address is not a loopback peer.
    ConfigManager::getInstance()->setRemoteListenAddress("0.0.0.0");
    // The server has to be started again after each change to the configuration so that the new
    // address, and later the new peer list, is applied.
    ASSERT_TRUE(startServer());
    EXPECT_FALSE(run(false));
    // A refused peer leaves no trace: no request was handed on and no connection state was
    // reported.
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_TRUE(states.isEmpty());

    // The wanted address is second in the list and follows a space, so the list must be split at
    // the comma and the blank ignored for the client to be served.
    ConfigManager::getInstance()->setRemoteAllowedPeers("192.0.2.250, " + external);
    ASSERT_TRUE(startServer());
    EXPECT_TRUE(run(true));
    // The client has already finished at this point, so the server must still report the address
    // of its last peer.
    EXPECT_EQ(server->peerAddress(), external);
}
