// The program, started from outside as an operator would, with a "532" laser on a
// pseudo-terminal that is emitting and refuses its first offs: the start-up scan cannot confirm
// its off, and every way the program then ends (a termination signal, an interrupt, the window's
// close) opens the laser's line again, sends the off anew and tells in its log what went out and
// what came back.
#include "ProgramHome.h"
#include "SerialDeviceSimulator.h"
#include "TestSupport.h"
#include "WalkBuild.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTcpServer>

#include <csignal>
#include <sys/types.h>

namespace {

const char *const kUnconfirmedOff532 = "81100000008111";

TEST(UnconfirmedOffAtEnd, ALaserWhoseOffTheScanCouldNotConfirmIsSwitchedOffAtEveryEnd)
{
    const WalkBuild built = WalkBuild::ofThisBuild();
    if (!built.present())
        GTEST_SKIP() << "the walk's driver or the analysis service is not part of this build";
    const QString &program = built.program;
    const QString &service = built.service;

    const struct
    {
        const char *name;
        int signalNumber;  // 0: the window is closed
    } ends[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"the window's close", 0}};
    for (const auto &end : ends) {
        SCOPED_TRACE(end.name);
        // The scan's three offs (its judged one, its own and the closing one) are refused: the
        // laser still emits when the scan is over.
        SerialDeviceSimulator laser;
        ASSERT_TRUE(laser.start(QJsonObject {{"emitting", true}, {"refuse_offs", 3}},
                                "tests/accessories/laser532_device.py"));

        const QString root = TestSupport::makeTempDir("unconfirmed-off");
        QProcessEnvironment env =
            programHome(root, TestSupport::sourceDir(), {"/data/TarvexPlus", "/config/TarvexPlus", "/app/PyService"});
        ASSERT_TRUE(QFile::copy(service, root + "/app/PyService/socketService"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/runtime/no-session-bus");
        env.insert("TARVEX_EXTRA_SERIAL_PORTS", laser.portName());
        {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            env.insert("TARVEX_ANALYSIS_PORT", QString::number(probe.serverPort()));
        }
        QProcess run;
        run.setProcessEnvironment(env);
        QStringList arguments {"--laser-on", "--scan-only", "--laser-interface", "2"};
        if (end.signalNumber == 0)
            arguments << "--quit-on-input";
        run.start(program, arguments);
        ASSERT_TRUE(run.waitForStarted(TestSupport::waitCeilingMs));
        QByteArray said;
        const bool listed = TestSupport::waitFor([&] {
            said += run.readAllStandardOutput();
            return said.contains("laser listed") || said.contains("failed") || run.state() == QProcess::NotRunning;
        }, 5 * TestSupport::waitCeilingMs);
        ASSERT_TRUE(listed && said.contains("laser listed")) << said.constData();
        const int offsAtTheScan = laser.requests().count(kUnconfirmedOff532);
        ASSERT_GE(offsAtTheScan, 1);

        if (end.signalNumber != 0)
            ::kill(pid_t(run.processId()), end.signalNumber);
        else
            run.write("\n");
        if (!run.waitForFinished(5 * TestSupport::waitCeilingMs)) {
            run.kill();
            run.waitForFinished();
            FAIL() << "the program did not end";
        }
        const QByteArray log = run.readAllStandardError();
        // At the start: the off the scan sent was not confirmed, and the log says so.
        EXPECT_TRUE(log.contains("was emitting when opened: switch-off not confirmed")) << log.constData();
        // At the end: sent again on the line the scan had closed, and confirmed this time.
        EXPECT_GT(laser.requests().count(kUnconfirmedOff532), offsAtTheScan);
        const int told = log.indexOf("tarvex.lights: laser 串口激光器: emission off (81 10 00 00 00 81 11)");
        ASSERT_GE(told, 0) << log.constData();
        const QByteArray line = log.mid(told, log.indexOf('\n', told) - told);
        EXPECT_TRUE(line.contains("came back: off answered 81 10 00 01 00 81 11")) << line.constData();
        EXPECT_TRUE(line.endsWith("switched off")) << line.constData();
    }
}

} // namespace
