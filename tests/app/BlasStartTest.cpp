// OpenBLAS's pool is never started by loading the library: a program linked like TarvexPlus
// has one thread when main begins, leaves the environment as it was given, and a kernel
// that asks for more threads still gets them.
#include "BlasStartProbeProgram.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <sched.h>

#include <algorithm>

namespace {
// Runs the probe with the environment of the test minus every thread count and the variables
// a shell sets for itself, plus given (by default what a shell gives the commands it runs).
const QMap<QString, QString> fromAShell{{"_", "/usr/bin/tarvex"}, {"SHLVL", "1"}};
QMap<QString, QString> runProbe(const QMap<QString, QString> &given, const QMap<QString, QString> &shell = fromAShell)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS", "_", "SHLVL", "OLDPWD", "PWD"})
        env.remove(name);
    for (auto it = shell.begin(); it != shell.end(); ++it)
        env.insert(it.key(), it.value());
    for (auto it = given.begin(); it != given.end(); ++it)
        env.insert(it.key(), it.value());
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QString::fromUtf8(blasStartProbeProgram()), QStringList());
    QMap<QString, QString> report;
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return report;
    for (const QString &line : QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            report.insert(line.left(equals), line.mid(equals + 1));
    }
    return report;
}

// The processors this process (and so the probe) may run on: OpenBLAS starts at most one
// thread for each.
int processorsOfThisProcess()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return CPU_COUNT(&set);
}
} // namespace

TEST(BlasStart, NothingGivenStartsOneThreadAndLeavesTheEnvironmentUnset)
{
    const QMap<QString, QString> report = runProbe({});
    ASSERT_FALSE(report.isEmpty()) << "the probe did not run";
    EXPECT_EQ(report.value("threads-at-main"), "1"); // no pool beside the main thread
    EXPECT_EQ(report.value("blas-threads-at-main"), "1");
    EXPECT_EQ(report.value("OPENBLAS_NUM_THREADS"), "(unset)");
    EXPECT_EQ(report.value("OMP_NUM_THREADS"), "(unset)");
    EXPECT_EQ(report.value("_"), "/usr/bin/tarvex"); // the slot the count took is given back
    EXPECT_EQ(report.value("SHLVL"), "1");
    // A kernel asking for 4 threads gets them: OpenBLAS starts its pool then.
    EXPECT_EQ(report.value("blas-threads-asked-4"), "4");
    // The main thread and three of OpenBLAS's (and, in a ThreadSanitizer build, its own).
    EXPECT_EQ(report.value("threads-after-asking-4").toInt(), 4 + report.value("sanitizer-thread").toInt());
    EXPECT_EQ(report.value("product-exact"), "1");
}

TEST(BlasStart, AnyOfTheShellsOwnVariablesGivesTheSlot)
{
    for (const char *name : {"_", "SHLVL", "OLDPWD", "PWD"}) {
        const QMap<QString, QString> report = runProbe({}, {{name, "/tmp"}});
        ASSERT_FALSE(report.isEmpty()) << "the probe did not run";
        EXPECT_EQ(report.value("threads-at-main"), "1") << name;
        EXPECT_EQ(report.value("OPENBLAS_NUM_THREADS"), "(unset)") << name;
        EXPECT_EQ(report.value(name, "/tmp"), "/tmp") << name;
    }
}

TEST(BlasStart, AnEmptyCountIsTreatedAsNoneAndGivenBackEmpty)
{
    const QMap<QString, QString> report = runProbe({{"OPENBLAS_NUM_THREADS", ""}}, {});
    ASSERT_FALSE(report.isEmpty()) << "the probe did not run";
    EXPECT_EQ(report.value("threads-at-main"), "1");
    EXPECT_EQ(report.value("OPENBLAS_NUM_THREADS"), "(empty)");
}

// Without a slot to take the environment stays as given (main then ends the pool OpenBLAS
// started, as BlasThreads::endIdlePoolAtStart does).
TEST(BlasStart, WithoutASlotTheEnvironmentStaysAsGiven)
{
    const QMap<QString, QString> report = runProbe({}, {});
    ASSERT_FALSE(report.isEmpty()) << "the probe did not run";
    EXPECT_EQ(report.value("OPENBLAS_NUM_THREADS"), "(unset)");
    EXPECT_EQ(report.value("_"), "(unset)");
    EXPECT_EQ(report.value("blas-threads-asked-4"), "4");
    EXPECT_EQ(report.value("product-exact"), "1");
}

// The operator's count stays, and is what OpenBLAS started with: the probe does see a pool
// when there is one.
TEST(BlasStart, TheOperatorsCountIsKept)
{
    const QMap<QString, QString> report = runProbe({{"OPENBLAS_NUM_THREADS", "3"}});
    ASSERT_FALSE(report.isEmpty()) << "the probe did not run";
    const int expected = std::min(3, processorsOfThisProcess());
    // The main thread and OpenBLAS's others (and, once there are any, a ThreadSanitizer
    // build's own).
    const int sanitizer = expected > 1 ? report.value("sanitizer-thread").toInt() : 0;
    EXPECT_EQ(report.value("threads-at-main").toInt(), expected + sanitizer);
    EXPECT_EQ(report.value("blas-threads-at-main"), QString::number(expected));
    EXPECT_EQ(report.value("OPENBLAS_NUM_THREADS"), "3");
}

// OMP_NUM_THREADS does not choose the program's count (one thread, as every kernel takes
// unless OPENBLAS_NUM_THREADS says otherwise) and stays for the processes it starts.
TEST(BlasStart, AnOpenMpCountStaysButStartsNoPool)
{
    const QMap<QString, QString> report = runProbe({{"OMP_NUM_THREADS", "3"}});
    ASSERT_FALSE(report.isEmpty()) << "the probe did not run";
    EXPECT_EQ(report.value("threads-at-main"), "1");
    EXPECT_EQ(report.value("OPENBLAS_NUM_THREADS"), "(unset)");
    EXPECT_EQ(report.value("OMP_NUM_THREADS"), "3");
}
