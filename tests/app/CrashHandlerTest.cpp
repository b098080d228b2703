/*
 * Crashes a second copy of the test program on purpose and checks the report files it leaves
 * behind. A parent test passes a folder and a way to crash through the environment and starts its
 * own executable with a filter for the child test, which installs the handler and dies. The parent
 * then looks at the exit status and the folder's contents. The tests of the debugger check and of
 * the file names call the handler directly, without a child.
 */
#include "app/CrashHandler.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>
#include <cstdlib>

namespace {

// The child side: only when the parent test asks for it through the environment.
const char *const ChildDirVariable = "TARVEX_CRASH_CHILD_DIR";
const char *const ChildHowVariable = "TARVEX_CRASH_CHILD_HOW";
// Used as the gtest filter, so it must match the suite and test name of the child below; otherwise
// the child runs no test and ends normally.
const char *const ChildTest = "CrashHandlerChild.CrashesAsAsked";

// When finished is false the other two fields say nothing about a crash, so callers assert
// finished first.
struct ChildRun
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = 0;
};

// Blocks until the child ends or two minutes pass. The debugger list holds the program first and
// then its options; "--args" makes gdb take the rest as the command line to debug.
ChildRun runCrashingChild(const QString &dir, const QString &how, const QStringList &debugger = QStringList())
{
    QProcess child;
    // The set environment replaces the inherited one whole, so it starts as a copy of the
    // parent's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ChildDirVariable, dir);
    env.insert(ChildHowVariable, how);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString self = QCoreApplication::applicationFilePath();
    const QString filter = QString("--gtest_filter=") + ChildTest;
    if (debugger.isEmpty())
        child.start(self, {filter});
    else
        child.start(debugger.first(), debugger.mid(1) + QStringList{"--args", self, filter});
    ChildRun run;
    run.finished = child.waitForFinished(120000);
    run.status = child.exitStatus();
    run.exitCode = child.exitCode();
    return run;
}

QStringList reportsIn(const QString &dir)
{
    // Hidden and special files count too, so a stray leftover shows up. Subfolders do not, which
    // keeps the fallback folder out of the count, and a missing folder gives an empty list.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

bool sanitizerBuild()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

} // namespace

// Skipped in an ordinary run, where the folder variable is unset. Any request other than "abort"
// or "fpe", "segv" included, ends in the null write.
TEST(CrashHandlerChild, CrashesAsAsked)
{
    const QString dir = qEnvironmentVariable(ChildDirVariable);
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the crashing child of the crash-report tests";
    CrashHandler::install(dir, dir + "/fallback");
    const QByteArray how = qgetenv(ChildHowVariable);
    if (how == "abort")
        std::abort();
    if (how == "fpe")
        std::raise(SIGFPE);
    // A write through a pointer the compiler cannot see is null.
    volatile int *target = reinterpret_cast<volatile int *>(std::strtoull(qgetenv("TARVEX_NULL").constData(), nullptr, 10));
    *target = 1;
}

TEST(CrashHandler, ACrashLeavesExactlyOneNamedReportAndStillCrashes)
{
    if (sanitizerBuild())
        GTEST_SKIP() << "the sanitizers own the fatal signals in their builds";
    const struct { const char *how; const char *signalName; } cases[] = {
        {"segv", "SIGSEGV"},
        {"abort", "SIGABRT"},
        {"fpe", "SIGFPE"},
    };
    const QRegularExpression name("^Tarvex-PLUS-(\\d{14})\\.dmp$");
    for (const auto &c : cases) {
        const QString dir = TestSupport::makeTempDir("crash");
        // Names hold whole seconds: a child started at 12:00:00.5 that crashes at 12:00:00.9 is
        // stamped 12:00:00, before its start. The margin absorbs this.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        const ChildRun run = runCrashingChild(dir, c.how);
        const QDateTime after = QDateTime::currentDateTime().addSecs(2);
        ASSERT_TRUE(run.finished) << c.how;
        // CrashExit means that the signal still ended the process after the report was written.
        EXPECT_EQ(run.status, QProcess::CrashExit) << c.how;

        const QStringList files = reportsIn(dir);
        ASSERT_EQ(files.size(), 1) << c.how << ": " << files.join(",").toStdString();
        const QRegularExpressionMatch match = name.match(files.first());
        ASSERT_TRUE(match.hasMatch()) << files.first().toStdString();
        const QDateTime stamp = QDateTime::fromString(match.captured(1), "yyyyMMddhhmmss");
        EXPECT_GE(stamp, before) << c.how;
        EXPECT_LE(stamp, after) << c.how;

        QFile report(dir + "/" + files.first());
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QByteArray text = report.readAll();
        EXPECT_TRUE(text.contains(c.signalName)) << text.constData();
        EXPECT_TRUE(text.contains("backtrace:")) << text.constData();
        EXPECT_FALSE(QDir(dir + "/fallback").exists() && !reportsIn(dir + "/fallback").isEmpty());
    }
}

TEST(CrashHandler, AnUnusableFolderSendsTheReportToTheFallback)
{
    if (sanitizerBuild())
        GTEST_SKIP() << "the sanitizers own the fatal signals in their builds";
    const QString dir = TestSupport::makeTempDir("crash-missing");
    // The child is told to report into a folder that does not exist.
    const QString missing = dir + "/not-there";
    const ChildRun run = runCrashingChild(missing, "abort");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::CrashExit);
    // The fallback lies inside the missing folder, so creating it creates that folder as well.
    // Only files directly in it would be wrong.
    EXPECT_FALSE(QDir(missing).exists() && !reportsIn(missing).isEmpty());
    EXPECT_EQ(reportsIn(missing + "/fallback").size(), 1);
}

TEST(CrashHandler, UnderADebuggerNothingIsWritten)
{
    if (sanitizerBuild())
        GTEST_SKIP() << "the sanitizers own the fatal signals in their builds";
    const QString gdb = QStandardPaths::findExecutable("gdb");
    ASSERT_FALSE(gdb.isEmpty()) << "gdb is missing; scripts/install-deps.sh installs it";
    const QString dir = TestSupport::makeTempDir("crash-debugged");
    // The debugger passes the signal on, so the program's handler does run and
    // must see the tracer.
    const ChildRun run = runCrashingChild(dir, "segv",
                                          {gdb, "-batch", "-nx", "-ex", "handle SIGSEGV nostop noprint pass", "-ex", "run"});
    // The exit status is not checked here, as it belongs to gdb and not to the crashing program.
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(reportsIn(dir).isEmpty()) << reportsIn(dir).join(",").toStdString();
    EXPECT_TRUE(reportsIn(dir + "/fallback").isEmpty());
}

TEST(CrashHandler, AReportReplacesAnEarlierOneOfTheSameSecond)
{
    if (sanitizerBuild())
        GTEST_SKIP() << "the sanitizers own the fatal signals in their builds";
    // Earlier reports lie under every name the child could use in the next minute.
    const QString dir = TestSupport::makeTempDir("crash-same-second");
    const std::time_t now = std::time(nullptr);
    const long offset = QDateTime::currentDateTime().offsetFromUtc();
    QStringList earlier;
    // Covers 62 names, from two seconds ago to 59 seconds ahead; the child has to crash within
    // that span.
    for (int k = -2; k < 60; ++k) {
        const QString name = CrashHandler::crashDumpFileName(now + k, offset);
        QFile file(dir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an earlier report that is much longer than any header line of a new one\n");
        earlier << name;
    }
    const ChildRun run = runCrashingChild(dir, "segv");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::CrashExit);
    // An unchanged count shows that the report took an existing name and added no file.
    EXPECT_EQ(reportsIn(dir).size(), earlier.size());
    int replaced = 0;
    for (const QString &name : earlier) {
        QFile file(dir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The old text has no signal name, so SIGSEGV marks the new report; the old phrase beside
        // it would mean appending instead of replacing.
        if (text.contains("SIGSEGV")) {
            ++replaced;
            EXPECT_FALSE(text.contains("an earlier report")) << name.toStdString();
        }
    }
    EXPECT_EQ(replaced, 1);
}

TEST(CrashHandler, NotTracedWhileTestsRun)
{
    // gdb runs of the test program itself would make this fail; ctest never does that.
    EXPECT_FALSE(CrashHandler::isDebuggerAttached());
}

// The offset is in seconds east of UTC and is added before formatting: 1798000000 is 04:26:40 UTC,
// and five hours less gives 23:26:40 on the day before.
TEST(CrashHandler, ReportNamesFollowTheLocalTime)
{
    // Expected names come from Python's own calendar arithmetic.
    const struct { long long when; long offset; } cases[] = {
        {0, 0},
        {1709164800, 0},          // 2024-02-29 00:00:00 UTC
        {1798054205, 3600},       // a winter evening, UTC+1
        {1798070399, 8 * 3600},   // rolls over to the next day in UTC+8
        {1798000000, -5 * 3600},  // rolls back a day
        {4102444799, 0},          // 2099-12-31 23:59:59
        {951782400, 0},           // 2000-02-29 (a century leap year)
    };
    for (const auto &c : cases) {
        bool ok = false;
        // gmtime applies no zone of its own, so the expected name does not depend on the machine's
        // time zone.
        const QString expected = TestSupport::runPython(
            "import sys,time\n"
            "t=int(sys.argv[1])+int(sys.argv[2])\n"
            "print('Tarvex-PLUS-'+time.strftime('%Y%m%d%H%M%S', time.gmtime(t))+'.dmp')\n",
            {QString::number(c.when), QString::number(c.offset)}, &ok).trimmed();
        ASSERT_TRUE(ok);
        EXPECT_EQ(CrashHandler::crashDumpFileName(std::time_t(c.when), c.offset), expected) << c.when;
    }
}
