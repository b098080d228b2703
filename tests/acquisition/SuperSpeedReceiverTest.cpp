// The reports of an ultra-fast run as the page receives them: at once in the page's thread,
// queued to it from the acquisition thread, and dropped once the page is gone.
#include "acquisition/SuperSpeedReceiver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <memory>
#include <thread>

namespace {

class Recorder : public QObject, public SuperSpeedReceiver
{
public:
    explicit Recorder(QStringList *log) : log(log) {}
    void superSpeedStart() override { note("start"); }
    void superSpeedFinish(qint64 endMs) override { note(QString("finish %1").arg(endMs)); }
    void saveHightCollectData() override { note("save"); }

private:
    void note(const QString &what)
    {
        *log << what + (QThread::currentThread() == thread() ? "" : " (wrong thread)");
    }
    QStringList *log;
};

void reportRun(const SuperSpeedReceiverRef &page)
{
    page.superSpeedStart();
    page.superSpeedFinish(1234);
    page.saveHightCollectData();
}

const QStringList wholeRun{"start", "finish 1234", "save"};

} // namespace

TEST(SuperSpeedReceiver, InThePagesThreadTheReportsArriveAtOnce)
{
    QStringList log;
    Recorder page(&log);
    const SuperSpeedReceiverRef ref(&page);
    EXPECT_TRUE(ref);
    EXPECT_EQ(ref.target(), &page);
    reportRun(ref);
    EXPECT_EQ(log, wholeRun);
}

TEST(SuperSpeedReceiver, FromAnotherThreadTheReportsAreQueuedToThePagesThreadInOrder)
{
    QStringList log;
    Recorder page(&log);
    const SuperSpeedReceiverRef ref(&page);
    std::thread acquisition([ref] { reportRun(ref); });
    acquisition.join();
    EXPECT_TRUE(log.isEmpty()) << "nothing runs in the acquisition thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(log, wholeRun);
}

TEST(SuperSpeedReceiver, ReportsToAPageThatIsGoneAreDropped)
{
    QStringList log;
    auto page = std::make_unique<Recorder>(&log);
    const SuperSpeedReceiverRef ref(page.get());
    // Queued, then the page goes before they are delivered.
    std::thread acquisition([ref] { reportRun(ref); });
    acquisition.join();
    page.reset();
    QCoreApplication::processEvents();
    // Made after it went.
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.target(), nullptr);
    reportRun(ref);
    EXPECT_TRUE(log.isEmpty());

    const SuperSpeedReceiverRef none;
    EXPECT_FALSE(none);
    reportRun(none);
    EXPECT_TRUE(log.isEmpty());
}
