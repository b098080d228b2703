// The LIMS result upload: its dialog offscreen with a scripted prompter, the body read back by
// Python's json module, and the POST received by a Python http.server on 127.0.0.1 that answers
// 200, 500 or never.
#include "HttpConnectSettingProbe.h"
#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "ui/remote/HttpConnectSetting.h"
#include "RemoteTestSupport.h"
#include "ScriptedPrompter.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Decodes the literal as UTF-8 explicitly, which the Chinese labels and results here need to
// compare equal to the dialog's text.
QString limsText(const char *text)
{
    return QString::fromUtf8(text);
}

// Stands in for the host the dialog asks for its result text and device name, with answers fixed
// at construction. The dialog owns it through the unique_ptr it is given.
class FixedLimsHost : public LimsHost
{
public:
    FixedLimsHost(QString result, QString device)
        : result(std::move(result))
        , device(std::move(device))
    {
    }
    QString identificationResultText() const override { return result; }
    QString spectrometerName() const override { return device; }
    QString result;
    QString device;
};

// tests/remote/lims_server.py as a process of this test; its request lines are collected while
// the event loop runs.
class LimsServer
{
public:
    // Returns once the script has printed its first line or has ended. Connecting the reader
    // before the start means that line cannot be missed.
    explicit LimsServer(const QString &mode)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            pending += process.readAllStandardOutput();
            int end;
            // Output arrives in arbitrary pieces, so only text up to a newline is parsed. An
            // unfinished line stays in pending until a later read completes it.
            while ((end = pending.indexOf('\n')) >= 0) {
                lines.append(QJsonDocument::fromJson(pending.left(end)).object());
                pending.remove(0, end + 1);
            }
        });
        process.start("/usr/bin/python3", {TestSupport::sourceDir() + "/tests/remote/lims_server.py", mode});
        process.waitForStarted(30000);
        // The second condition ends the wait early when the script dies. The port then stays 0,
        // which tests check before they build on the server.
        RemoteTest::waitFor([this] { return !lines.isEmpty() || process.state() == QProcess::NotRunning; });
        // The first line only announces the port. Taking it out leaves just the requests in lines,
        // so tests can count them.
        if (!lines.isEmpty())
            port = lines.takeFirst().value("port").toInt();
    }
    ~LimsServer()
    {
        // Closes the script's standard input, then allows 30 s for it to exit before killing it.
        // Waiting here matters because the output reader uses pending and lines, which are
        // destroyed before process.
        process.closeWriteChannel();
        if (!process.waitForFinished(30000))
            process.kill();
        process.waitForFinished(30000);
    }
    // Nothing is put between port and path, so a path must begin with a slash.
    QString url(const QString &path = "/LIMS/autoEqApi/UploadHkedResult") const
    {
        return QString("http://127.0.0.1:%1%2").arg(port).arg(path);
    }

    QProcess process;
    QByteArray pending;
    QList<QJsonObject> lines;
    int port = 0;
};

// Swaps the global prompter for a scripted one during each test, so the dialog's messages are
// recorded and no box waits for a click.
class LimsUploadDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Sends to a server that answers keep the full time-out; only the silent server's case
        // shortens it.
        FixedWaits::setScale(1.0);
        // Read before the replacement, since TearDown() has to put it back before the scripted
        // prompter dies with the fixture.
        previous = Prompter::instance();
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        Prompter::setInstance(previous);
        FixedWaits::setScale(1.0);
    }
    std::unique_ptr<HttpConnectSetting> dialog(const QString &result = QString())
    {
        return std::make_unique<HttpConnectSetting>(std::make_unique<FixedLimsHost>(result, "SP2048-01"));
    }
    // The one warning of the last send.
    QString outcome()
    {
        // Any other count comes back as text such as "0 prompts", so the caller's comparison fails
        // and prints what happened. The single prompt is taken out of the list, so the next send
        // is counted from zero.
        if (prompter.prompts.size() != 1)
            return QString("%1 prompts").arg(prompter.prompts.size());
        const ScriptedPrompter::Prompt p = prompter.prompts.takeFirst();
        return p.kind + "|" + p.title + "|" + p.text;
    }

    ScriptedPrompter prompter;
    Prompter *previous = nullptr;
};

} // namespace

TEST_F(LimsUploadDialog, TheFormStartsWithItsDefaultsAndSizes)
{
    ConfigManager::getInstance()->setLimsHost("10.0.0.8");
    auto d = dialog();
    ConfigManager::getInstance()->setLimsHost("127.0.0.1");
    EXPECT_EQ(d->minimumSize(), QSize(450, 450));
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(HttpConnectSettingProbe::operatorEdit(*d)->text(), "admin");
    EXPECT_EQ(HttpConnectSettingProbe::taskIdEdit(*d)->text(), "20230110-001");
    EXPECT_EQ(HttpConnectSettingProbe::sampleTypeEdit(*d)->text(), "oil");
    EXPECT_EQ(HttpConnectSettingProbe::sampleNoEdit(*d)->text(), "230317-ACtest-110");
    // Only the format can be checked here, because no clock has been fixed for this dialog.
    EXPECT_TRUE(QDateTime::fromString(HttpConnectSettingProbe::startTimeEdit(*d)->text(), "yyyy-MM-dd hh:mm:ss").isValid());
    EXPECT_EQ(HttpConnectSettingProbe::timesEdit(*d)->text(), "1");
    EXPECT_EQ(HttpConnectSettingProbe::addressEdit(*d)->text(), "http://10.0.0.8:8086/LIMS/autoEqApi/UploadHkedResult");
    EXPECT_EQ(HttpConnectSettingProbe::equipmentEdit(*d)->text(), "SP2048-01");
    EXPECT_EQ(HttpConnectSettingProbe::elementEdit(*d)->text(), "U");
    EXPECT_EQ(HttpConnectSettingProbe::resultEdit(*d)->text(), "0");
    EXPECT_EQ(HttpConnectSettingProbe::unitEdit(*d)->text(), "mg/L");
    // The end time shows its pattern as text until a body is built, which fills in the real time.
    EXPECT_EQ(HttpConnectSettingProbe::endTimeEdit(*d)->text(), "yyyy-MM-dd hh:mm:ss");
    EXPECT_EQ(HttpConnectSettingProbe::sendButton(*d)->text(), limsText("发送信息"));
    EXPECT_EQ(HttpConnectSettingProbe::sendButton(*d)->minimumSize(), QSize(120, 30));
    EXPECT_EQ(HttpConnectSettingProbe::sendButton(*d)->maximumSize(), QSize(120, 30));
    for (QLineEdit *fixed : {HttpConnectSettingProbe::sampleNoEdit(*d), HttpConnectSettingProbe::timesEdit(*d), HttpConnectSettingProbe::addressEdit(*d), HttpConnectSettingProbe::unitEdit(*d), HttpConnectSettingProbe::endTimeEdit(*d)}) {
        EXPECT_EQ(fixed->minimumSize(), QSize(150, 30)) << fixed->objectName().toStdString();
        EXPECT_EQ(fixed->maximumSize(), QSize(150, 30)) << fixed->objectName().toStdString();
    }
}

TEST_F(LimsUploadDialog, TheBodyReadsInPythonAsOneResultWithFourIdenticalDataObjects)
{
    // Text typed into the form against what the body must hold: an empty result becomes "0", "abc"
    // becomes the number 0, and "-2" stays -2 because no lower limit applies.
    const struct
    {
        const char *name;
        const char *result;
        const char *times;
        const char *value;
        int timesValue;
    } cases[] = {
        {"an empty result label gives 0", "", "3", "0", 3},
        {"a count that is no number gives 0", u8"苯甲酸", "abc", u8"苯甲酸", 0},
        {"a negative count", "12.5", "-2", "12.5", -2},
    };
    // The script takes the file, value, count and end time as arguments. Comparing the key set
    // exactly catches an extra key as well as a missing one. The type test is needed because in
    // Python 1.0 == 1 and True == 1, so equality alone would accept a count that is not an
    // integer.
    const QString check = R"(
import json, sys
doc = json.loads(open(sys.argv[1], encoding='utf-8').read())
value, times, end = sys.argv[2], int(sys.argv[3]), sys.argv[4]
assert isinstance(doc, list) and len(doc) == 1, doc
r = doc[0]
assert set(r) == {'data', 'Operator', 'TaskId', 'SampleType', 'Times', 'StartTime', 'EndTime', 'SampleNo', 'EquipmentNo'}, sorted(r)
assert r['data'] == [{'ElementName': 'Pb', 'ElementValue': value, 'Unit': 'mg/L'}] * 4, r['data']
assert type(r['Times']) is int and r['Times'] == times, r['Times']
assert r['Operator'] == 'lab-7' and r['TaskId'] == '20230110-001' and r['SampleType'] == 'oil', r
assert r['SampleNo'] == '230317-ACtest-110' and r['EquipmentNo'] == 'SP2048-01', r
assert r['StartTime'] == '2026-01-02 03:04:05' and r['EndTime'] == end, r
print('ok')
)";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = std::make_unique<HttpConnectSetting>(std::make_unique<FixedLimsHost>(limsText(c.result), "SP2048-01"));
        // A fixed clock makes the end time a known string, which is checked both in the form and
        // in the body.
        d->setClock([] { return QDateTime(QDate(2026, 12, 18), QTime(14, 5, 6)); });
        HttpConnectSettingProbe::operatorEdit(*d)->setText("lab-7");
        HttpConnectSettingProbe::elementEdit(*d)->setText("Pb");
        HttpConnectSettingProbe::startTimeEdit(*d)->setText("2026-01-02 03:04:05");
        HttpConnectSettingProbe::timesEdit(*d)->setText(c.times);
        // Building the body also writes the end time into the form and records the address, so the
        // next two checks must come after this call.
        const QByteArray body = QJsonDocument(d->LimsResultUpload()).toJson(QJsonDocument::Indented);
        EXPECT_EQ(HttpConnectSettingProbe::endTimeEdit(*d)->text(), "2026-12-18 14:05:06");
        EXPECT_EQ(d->lastAddress(), HttpConnectSettingProbe::addressEdit(*d)->text());
        const QString path = TestSupport::makeTempDir("lims") + "/body.json";
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(body);
        // Closed before Python runs, so that buffered bytes have reached the file it opens.
        out.close();
        bool ok = false;
        const QString said =
            TestSupport::runPython(check, {path, limsText(c.value), QString::number(c.timesValue), "2026-12-18 14:05:06"}, &ok);
        EXPECT_TRUE(ok) << said.toStdString();
        EXPECT_EQ(said.trimmed(), "ok");
    }
}

TEST_F(LimsUploadDialog, TheResultIsPostedAsJsonAndTheSuccessIsShown)
{
    LimsServer server("200");
    ASSERT_NE(server.port, 0);
    auto d = dialog(limsText("苯甲酸"));
    HttpConnectSettingProbe::addressEdit(*d)->setText(server.url());
    HttpConnectSettingProbe::sendButton(*d)->click();
    // Read directly after the click: the click returns only once the send has ended and its
    // message was given.
    EXPECT_EQ(outcome(), limsText("warning|提示|发送数据成功"));
    EXPECT_TRUE(HttpConnectSettingProbe::sendButton(*d)->isEnabled());
    // The server's line comes through its standard output, separately from the HTTP answer, so it
    // may arrive after the success is shown.
    ASSERT_TRUE(RemoteTest::waitFor([&] { return !server.lines.isEmpty(); }));
    const QJsonObject request = server.lines.first();
    EXPECT_EQ(request.value("method").toString(), "POST");
    EXPECT_EQ(request.value("path").toString(), "/LIMS/autoEqApi/UploadHkedResult");
    EXPECT_EQ(request.value("content_type").toString(), "application/json");
    // The body is a string inside the server's own JSON line, so it has to be parsed a second
    // time.
    const QJsonDocument sent = QJsonDocument::fromJson(request.value("body").toString().toUtf8());
    ASSERT_TRUE(sent.isArray());
    EXPECT_EQ(sent.array()[0].toObject().value("data").toArray()[0].toObject().value("ElementValue").toString(),
              limsText("苯甲酸"));
}

TEST_F(LimsUploadDialog, EveryFailureIsShownAsOne)
{
    LimsServer failing("500");
    LimsServer silent("silent");
    ASSERT_NE(failing.port, 0);
    ASSERT_NE(silent.port, 0);
    QString refused;
    {
        // Listening on port 0 lets the system choose a free port. The listener is gone at the end
        // of the block, so a connection to that port is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        refused = QString("http://127.0.0.1:%1/LIMS").arg(probe.serverPort());
    }
    const struct
    {
        const char *name;
        QString address;
    } cases[] = {
        {"an HTTP error status", failing.url()},
        {"a refused connection", refused},
        {"an address without a scheme", QString("127.0.0.1:%1/LIMS/autoEqApi/UploadHkedResult").arg(failing.port)},
        {"a server that never answers, after the bound", silent.url()},
    };
    auto d = dialog();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HttpConnectSettingProbe::addressEdit(*d)->setText(c.address);
        // Only the silent server needs the wait to run out. The others keep the full time, so that
        // a slow machine does not turn their answer into a time-out.
        const bool waitsForTheBound = c.address == silent.url();
        if (waitsForTheBound)
            FixedWaits::setScale(0.01);
        HttpConnectSettingProbe::sendButton(*d)->click();
        // The click has waited for the result by now, so the full time applies again before the
        // next case.
        FixedWaits::setScale(1.0);
        EXPECT_EQ(outcome(), limsText("warning|提示|发送数据失败,请核对网络地址"));
        EXPECT_TRUE(HttpConnectSettingProbe::sendButton(*d)->isEnabled());
    }
    // The 500 was received all the same.
    ASSERT_TRUE(RemoteTest::waitFor([&] { return failing.lines.size() == 1; }));
    // Two cases name this server's port, but only the address with a scheme leads to a request.
    EXPECT_EQ(failing.lines[0].value("method").toString(), "POST");
}

TEST_F(LimsUploadDialog, AnEmptyAddressSendsNothing)
{
    LimsServer server("200");
    auto d = dialog();
    // A fixed time lets the test see that the body was built even though nothing was sent.
    d->setClock([] { return QDateTime(QDate(2026, 12, 18), QTime(9, 0, 0)); });
    HttpConnectSettingProbe::addressEdit(*d)->clear();
    HttpConnectSettingProbe::sendButton(*d)->click();
    EXPECT_EQ(outcome(), limsText("warning|提示|发送地址为空"));
    // The body was built all the same: its end time shows.
    EXPECT_EQ(HttpConnectSettingProbe::endTimeEdit(*d)->text(), "2026-12-18 09:00:00");
    // The server hears the next, addressed send only.
    HttpConnectSettingProbe::addressEdit(*d)->setText(server.url("/next"));
    HttpConnectSettingProbe::sendButton(*d)->click();
    EXPECT_EQ(outcome(), limsText("warning|提示|发送数据成功"));
    ASSERT_TRUE(RemoteTest::waitFor([&] { return !server.lines.isEmpty(); }));
    // A count of one, with the path /next, shows that the first click left no request behind.
    EXPECT_EQ(server.lines.size(), 1);
    EXPECT_EQ(server.lines[0].value("path").toString(), "/next");
}

TEST_F(LimsUploadDialog, TwoSendsCarryTheirOwnEndTimes)
{
    LimsServer server("200");
    auto d = dialog();
    QDateTime now(QDate(2026, 12, 18), QTime(10, 0, 0));
    // The clock reads the variable by reference, so changing it below moves the dialog's time
    // without setting a new clock.
    d->setClock([&now] { return now; });
    HttpConnectSettingProbe::addressEdit(*d)->setText(server.url());
    HttpConnectSettingProbe::sendButton(*d)->click();
    // 61 seconds change both the minute and the second, 10:00:00 to 10:01:01, so an end time left
    // from the first send cannot pass.
    now = now.addSecs(61);
    HttpConnectSettingProbe::sendButton(*d)->click();
    EXPECT_EQ(HttpConnectSettingProbe::endTimeEdit(*d)->text(), "2026-12-18 10:01:01");
    ASSERT_TRUE(RemoteTest::waitFor([&] { return server.lines.size() == 2; }));
    QStringList ends;
    // The form shows only the latest time, so the bodies received are compared in order to prove
    // that each send carried its own.
    for (const QJsonObject &line : server.lines)
        ends << QJsonDocument::fromJson(line.value("body").toString().toUtf8()).array()[0].toObject().value("EndTime").toString();
    EXPECT_EQ(ends, QStringList({"2026-12-18 10:00:00", "2026-12-18 10:01:01"}));
}
