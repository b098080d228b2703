// The device lock hands the device over in request order and nests for its owner.
#include "devices/spectrometer/DeviceLock.h"
#include "devices/spectrometer/DeviceLockGuard.h"
#include "SpectrometerFixture.h"

#include <QStringList>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Spins until at least the given number of threads are queued on the lock. This tells a started
// thread that is blocked in the lock from one that has merely been launched. There is no timeout,
// so a thread that never queues hangs the test.
void waitUntilQueued(const DeviceLock &lock, size_t waiting)
{
    while (lock.waitingCount() < waiting)
        std::this_thread::yield();
}

TEST(DeviceLockTest, WaitersObtainTheLockInRequestOrder)
{
    auto lock = std::make_shared<DeviceLock>();
    std::mutex orderMutex;
    std::vector<char> order;
    lock->lock();  // A
    std::vector<std::thread> waiters;
    for (char name : { 'B', 'C', 'D' }) {
        // Worked out before the thread is added: 1 for B, 2 for C, 3 for D.
        const size_t queued = waiters.size() + 1;
        waiters.emplace_back([&, name] {
            DeviceLockGuard guard(lock);
            std::lock_guard<std::mutex> g(orderMutex);
            order.push_back(name);
        });
        // The next thread starts only once this one is queued, which fixes the request order as B,
        // C, D. Without the wait the scheduler would choose the order and the expectation below
        // could fail at random.
        waitUntilQueued(*lock, queued);
    }
    lock->unlock();
    for (std::thread &t : waiters)
        t.join();
    EXPECT_EQ(order, std::vector<char>({ 'B', 'C', 'D' }));
    EXPECT_EQ(lock->waitingCount(), 0u);
}

TEST(DeviceLockTest, OwnerNestsWithoutBlocking)
{
    DeviceLock lock;
    lock.lock();
    lock.lock();
    lock.lock();
    EXPECT_TRUE(lock.isOwnedByCurrentThread());
    lock.unlock();
    lock.unlock();
    EXPECT_TRUE(lock.isOwnedByCurrentThread());
    lock.unlock();
    EXPECT_FALSE(lock.isOwnedByCurrentThread());
}

TEST(DeviceLockTest, NonOwnerUnlockThrows)
{
    DeviceLock lock;
    try {
        lock.unlock();
        FAIL() << "unlock of a free lock did not throw";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Thread attempting to unlock a lock it does not own.");
    }
    lock.lock();
    bool thrown = false;
    std::thread other([&] {
        try {
            // The exception has to be caught on this thread, because one that leaves a std::thread
            // function ends the whole program.
            lock.unlock();
        } catch (const std::runtime_error &) {
            thrown = true;
        }
    });
    other.join();
    EXPECT_TRUE(thrown);
    // The refused unlock must leave both the owner and the nesting as they were.
    EXPECT_TRUE(lock.isOwnedByCurrentThread());
    lock.unlock();
}

class DeviceLockRegistryTest : public SpectrometerFixture
{
};

TEST_F(DeviceLockRegistryTest, OwnerNestsKeyedCalls)
{
    const QString key = openUsb(0, script("SIM", "SIB~1", 64));
    // The keyed calls below take this same device lock. They get through because this thread
    // already owns it and nests; a lock that did not nest would block here forever.
    DeviceLockGuard outer(manager->getDeviceLock(key));
    EXPECT_EQ(manager->getFormattedSpectrumLength(key), 64);
    EXPECT_EQ(manager->getDataType(key), 0);
}

TEST_F(DeviceLockRegistryTest, KeyedCallsWaitForTheHolder)
{
    const QString key = openUsb(0, script("SIM", "SIB~1", 64));
    auto lock = manager->getDeviceLock(key);
    std::atomic<bool> done { false };
    lock->lock();
    std::thread t([&] {
        manager->getDataType(key);
        done = true;
    });
    // Once the thread is queued, the false flag below shows that the call is blocked, not that the
    // thread has yet to run.
    waitUntilQueued(*lock, 1);
    EXPECT_FALSE(done.load());
    lock->unlock();
    t.join();
    EXPECT_TRUE(done.load());
}

TEST_F(DeviceLockRegistryTest, GuardOutlivingCloseUnlocksCleanly)
{
    const QString key = openUsb(0, script("SIM", "SIB~1"));
    std::weak_ptr<DeviceLock> watch;
    {
        DeviceLockGuard guard(manager->getDeviceLock(key));
        // A weak pointer does not keep the lock alive. After the close the registry gives out no
        // lock for the key, so the unexpired pointer shows that the guard's own share keeps the
        // lock in being until the guard has unlocked it.
        watch = manager->getDeviceLock(key);
        EXPECT_EQ(manager->closeSpectrometers(SpectrometerKindUsb), 0);
        EXPECT_FALSE(manager->getDeviceLock(key));
        EXPECT_FALSE(watch.expired());
    }
    // The device's lock is free again: reopening and a keyed call from another thread work.
    QStringList keys;
    EXPECT_EQ(manager->openSpectrometer(0, keys), 0);
    std::thread t([&] { EXPECT_EQ(manager->getDataType(key), 0); });
    t.join();
}

} // namespace
