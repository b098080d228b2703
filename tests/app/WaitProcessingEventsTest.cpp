#include "app/WaitProcessingEvents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <ctime>

TEST(WaitProcessingEvents, ZeroAndNegativeReturnAtOnceWithoutEvents)
{
    for (int ms : {0, -1, -1000}) {
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        waitProcessingEvents(ms);
        EXPECT_FALSE(ran) << ms;
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
    }
}

TEST(WaitProcessingEvents, EventsKeepFlowingAndTheWaitLastsItsLength)
{
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    const auto start = std::chrono::steady_clock::now();
    waitProcessingEvents(200);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(waited.count(), 200);
    EXPECT_GT(ticks, 2);
}

// Once the application is told to exit outside any loop (as the window's shutdown does), every
// nested loop of the thread returns at once: a wait then still lasts its length and runs the
// thread's timers, and sleeps between its passes instead of spinning through its length.
TEST(WaitProcessingEvents, AfterTheApplicationsExitTheWaitLastsItsLengthWithoutSpinning)
{
    QCoreApplication::exit(0);
    QEventLoop refused;
    QTimer::singleShot(0, &refused, [&] { refused.exit(1); });
    ASSERT_EQ(refused.exec(), -1) << "the exit outside a loop no longer ends the nested loops";

    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    timespec cpuStart{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
    const auto start = std::chrono::steady_clock::now();
    waitProcessingEvents(300);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    timespec cpuEnd{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
    const double cpuMs = (cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6;
    EXPECT_GE(waited.count(), 300);
    EXPECT_GT(ticks, 2);
    // A spinning wait takes the processor for the whole of it.
    EXPECT_LT(cpuMs, 0.5 * double(waited.count())) << cpuMs << " ms of processor time in " << waited.count() << " ms";

    // The application's own loop, run once, takes the exit back for the tests after this one.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST(WaitProcessingEventsChild, WaitsAcrossMidnight)
{
    if (qEnvironmentVariableIsEmpty("TARVEX_MIDNIGHT_CHILD"))
        GTEST_SKIP() << "runs only as the child of the midnight test";
    // The wall clock was set a few seconds before midnight: wait until one
    // second after it.
    const QDate startDay = QDate::currentDate();
    const int toMidnight = QTime::currentTime().msecsTo(QTime(23, 59, 59, 999)) + 1;
    ASSERT_GT(toMidnight, 0);
    ASSERT_LT(toMidnight, 60000);
    const int asked = toMidnight + 1000;
    const auto start = std::chrono::steady_clock::now();
    waitProcessingEvents(asked);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_NE(QDate::currentDate(), startDay);
    EXPECT_GE(waited.count(), asked);
}

TEST(WaitProcessingEvents, AWaitStartedJustBeforeMidnightLastsItsFullLength)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "faketime's preloaded library cannot come before a sanitizer runtime";
#endif
    const QString faketime = QStandardPaths::findExecutable("faketime");
    ASSERT_FALSE(faketime.isEmpty()) << "faketime is missing; scripts/install-deps.sh installs it";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVEX_MIDNIGHT_CHILD", "1");
    // Only the wall clock is moved; the monotonic clock runs as it is.
    env.insert("DONT_FAKE_MONOTONIC", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child's wall clock starts a few seconds before midnight and runs on.
    const QString startTime = QDate::currentDate().toString("yyyy-MM-dd") + " 23:59:50";
    child.start(faketime, {startTime, QCoreApplication::applicationFilePath(),
                           "--gtest_filter=WaitProcessingEventsChild.WaitsAcrossMidnight"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}
