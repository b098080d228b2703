// The program's priority control: an elevated normal priority while a timed loop
// runs, the normal one again afterwards; never a real-time class.
#include "acquisition/PriorityControl.h"

#include <gtest/gtest.h>

#include <QThread>

#include <sched.h>

// The priority belongs to a thread, so the check runs in a worker and leaves the test's own thread
// untouched. Both results start as InheritPriority, which neither expectation accepts.
TEST(PriorityControlTest, RaisesTheCallingThreadAndRestoresIt)
{
    QThread::Priority during = QThread::InheritPriority;
    QThread::Priority after = QThread::InheritPriority;
    int policy = -1;
    QThread *worker = QThread::create([&] {
        {
            PriorityControl::Elevation elevation(PriorityControl::system());
            during = QThread::currentThread()->priority();
            // On Linux the argument 0 means the calling thread.
            policy = sched_getscheduler(0);
        }
        after = QThread::currentThread()->priority();
    });
    worker->start();
    // The worker writes the captured locals, so they may be read only after it has ended.
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_EQ(during, QThread::HighPriority);
    EXPECT_EQ(after, QThread::NormalPriority);
    EXPECT_EQ(policy, SCHED_OTHER) << "no real-time scheduling class";
}

// release() restores at once, and the destructor must then do nothing: a second restore could undo
// an elevation made in the meantime.
TEST(PriorityControlTest, AnEarlyReleaseRestoresOnce)
{
    struct Counting : PriorityControl
    {
        int raises = 0;
        int restores = 0;
        void raise() override { ++raises; }
        void restore() override { ++restores; }
    } control;
    {
        PriorityControl::Elevation elevation(&control);
        elevation.release();
        EXPECT_EQ(control.restores, 1);
    }
    EXPECT_EQ(control.raises, 1);
    EXPECT_EQ(control.restores, 1) << "the scope's end does not restore again";
}
