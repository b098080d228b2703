// The worker pool and the dispatch that slices a sample range over it.
#include "identification/cnn/EasyCnnLog.h"
#include "identification/cnn/ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace EasyCNN;

namespace {
using Slices = std::vector<std::pair<unsigned, unsigned>>;

// Records the ranges that dispatch_worker passes to its task, sorted by start because threads
// report in no fixed order. With onCaller it also tells whether all of them ran on the calling
// thread; for a count of 0 that stays true, as nothing ran.
Slices slicesOf(unsigned count, bool *onCaller = nullptr)
{
    std::mutex mutex;
    Slices slices;
    const std::thread::id caller = std::this_thread::get_id();
    bool allOnCaller = true;
    dispatch_worker(
        [&](unsigned start, unsigned end) {
            // The task runs on several threads at once, and both the list and the flag are shared
            // between them.
            std::lock_guard<std::mutex> lock(mutex);
            slices.emplace_back(start, end);
            allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
        },
        count);
    std::sort(slices.begin(), slices.end());
    if (onCaller)
        *onCaller = allOnCaller;
    return slices;
}
} // namespace

// Whether the calls cover [0, count) once, each inside one of the slices.
bool coversInSlices(const Slices &calls, const Slices &slices, unsigned count)
{
    // The end of the part covered so far; this works only if the calls are sorted by start.
    unsigned next = 0;
    for (const auto &call : calls) {
        // Rejects a gap, an overlap and an empty call alike: after {0, 3}, both {4, 5} and {2, 5}
        // fail because neither starts at 3.
        if (call.first != next || call.second <= call.first)
            return false;
        // A call may be a part of a slice but must not straddle two: {2, 4} fails against the
        // slices {0, 3} and {3, 6}.
        const bool inside = std::any_of(slices.begin(), slices.end(), [&call](const std::pair<unsigned, unsigned> &s) {
            return s.first <= call.first && call.second <= s.second;
        });
        if (!inside)
            return false;
        next = call.second;
    }
    // Catches a missing tail. With no calls, this holds just for a count of 0.
    return next == count;
}

TEST(ThreadPool, SlicesCoverTheRangeFirstRemainderSlicesLonger)
{
    ASSERT_EQ(set_thread_num(4), 4u);
    EXPECT_EQ(get_thread_num(), 4u);
    // Which thread runs a step of a larger range depends on which is free first (a
    // thread done with its slice takes the steps left in the others); a single index
    // runs on the caller.
    struct Case { unsigned count; Slices slices; };
    // 10 over 4 threads is 2 each with 2 left over, so the first two slices get 3 indices. With 3
    // indices there are three slices of one, not a fourth empty one.
    const Case cases[] = {
        {10, {{0, 3}, {3, 6}, {6, 8}, {8, 10}}},
        {3, {{0, 1}, {1, 2}, {2, 3}}},
        {0, {}},
    };
    for (const Case &c : cases) {
        const Slices calls = slicesOf(c.count);
        EXPECT_TRUE(coversInSlices(calls, c.slices, c.count)) << "count " << c.count;
        // Fewer than sixteen indices a slice: one index a step.
        EXPECT_EQ(calls.size(), size_t(c.count)) << "count " << c.count;
    }
    bool onCaller = false;
    EXPECT_EQ(slicesOf(1, &onCaller), (Slices{{0, 1}}));
    EXPECT_TRUE(onCaller);
    // A long range goes in steps of several indices: 1000 over 4 slices of 250, in steps of 31.
    const Slices long_ = slicesOf(1000);
    EXPECT_TRUE(coversInSlices(long_, {{0, 250}, {250, 500}, {500, 750}, {750, 1000}}, 1000));
    // Eight steps of 31 cover 248 of a slice's 250 indices and a ninth takes the last 2, so each
    // of the four slices makes 9 calls.
    EXPECT_EQ(long_.size(), size_t(4 * 9));
    ASSERT_EQ(set_thread_num(1), 1u);
    // With a single worker the range isn't cut into steps: the caller gets all of it in one call.
    EXPECT_EQ(slicesOf(7, &onCaller), (Slices{{0, 7}}));
    EXPECT_TRUE(onCaller);
    // The pool is shared by the process, so the count is put back for the tests that follow.
    ASSERT_EQ(set_thread_num(4), 4u);
}

TEST(ThreadPool, ASliceWhoseWorkerIsHeldUpIsRunByAnotherThread)
{
    ASSERT_EQ(set_thread_num(4), 4u);
    ThreadPool &pool = ThreadPool::instance();
    // The front id must belong to the worker that postTo(0) addresses, or the final count would
    // look at the wrong thread.
    const std::thread::id held = pool.workerIds().front();
    // The first worker, whose slice is the second, is kept busy until the dispatch has returned.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> busy;
    pool.postTo(0, [released, &busy]() {
        busy.set_value();
        released.wait();
    });
    // Waits until the worker is really inside the blocking task. Without this the dispatch could
    // start first and the worker could still take steps of it.
    busy.get_future().wait();
    std::mutex mutex;
    Slices slices;
    std::vector<std::thread::id> threads;
    dispatch_worker(
        [&](unsigned start, unsigned end) {
            std::lock_guard<std::mutex> lock(mutex);
            slices.emplace_back(start, end);
            threads.push_back(std::this_thread::get_id());
        },
        8);
    // Released only now, after the dispatch has returned. A dispatch that waited for the held
    // worker would therefore hang here rather than fail an expectation.
    release.set_value();
    std::sort(slices.begin(), slices.end());
    EXPECT_TRUE(coversInSlices(slices, {{0, 2}, {2, 4}, {4, 6}, {6, 8}}, 8));
    // The indices 2 and 3 of the held worker's slice were covered, yet no call came from its
    // thread, so others took them.
    EXPECT_EQ(std::count(threads.begin(), threads.end(), held), 0);
}

TEST(ThreadPool, ZeroWorkersFailsItsCheck)
{
    const unsigned before = get_thread_num();
    try {
        set_thread_num(0);
        FAIL();
    } catch (const CheckFailure &failure) {
        EXPECT_EQ(failure.function(), "EasyCNN::set_thread_num");
        EXPECT_EQ(failure.message(), "number of thread must be larger than 0");
    }
    // The check has to fail before the pool is touched, leaving the old number of workers in
    // place.
    EXPECT_EQ(get_thread_num(), before);
}

TEST(ThreadPool, SameCountKeepsTheWorkers)
{
    set_thread_num(4);
    const auto before = ThreadPool::instance().workerIds();
    EXPECT_EQ(before.size(), 4u);
    EXPECT_EQ(set_thread_num(4), 4u);
    // Equal thread ids show that asking for the current count doesn't stop and restart the
    // workers.
    EXPECT_EQ(ThreadPool::instance().workerIds(), before);
}

TEST(ThreadPool, ConcurrentCallersEachGetTheirOwnResults)
{
    set_thread_num(4);
    // One row per caller. Slices of one dispatch write disjoint indices of a row and callers use
    // different rows, so no lock is needed.
    std::vector<std::vector<unsigned>> results(4, std::vector<unsigned>(1000, 0));
    std::vector<std::thread> callers;
    for (unsigned t = 0; t < 4; ++t) {
        callers.emplace_back([&results, t]() {
            // Rounds of one caller overwrite the same row, so each dispatch must have ended all
            // its slices before it returns; a straggler could otherwise leave an older round's
            // value.
            for (int round = 0; round < 20; ++round) {
                dispatch_worker(
                    [&results, t, round](unsigned start, unsigned end) {
                        for (unsigned i = start; i < end; ++i)
                            results[t][i] = t * 100000 + unsigned(round) * 1000 + i;
                    },
                    1000);
            }
        });
    }
    for (std::thread &caller : callers)
        caller.join();
    // The value encodes caller, round and index: caller 2 must end with 200000 + 19000 + 5 =
    // 219005 at index 5. A mix-up between callers or rounds shows in the number.
    for (unsigned t = 0; t < 4; ++t)
        for (unsigned i = 0; i < 1000; ++i)
            ASSERT_EQ(results[t][i], t * 100000 + 19 * 1000 + i);
}

TEST(ThreadPool, RestartWhileAnotherThreadDispatchesLosesNoSlice)
{
    set_thread_num(4);
    std::atomic<bool> failed{false};
    std::atomic<unsigned long> covered{0};
    std::thread dispatcher([&]() {
        for (int round = 0; round < 300; ++round) {
            try {
                // Adds up the lengths of the slices, so a lost slice leaves the total below 300 *
                // 64 = 19200 and one run twice lifts it above.
                dispatch_worker([&](unsigned start, unsigned end) { covered += end - start; }, 64);
            } catch (...) {
                // An exception that left the thread's function would end the whole program, so it
                // is turned into a flag the test can check.
                failed = true;
            }
        }
    });
    // The pool starts at 4 and i = 0 asks for 3, then 4, and so on, so each of the 30 calls
    // changes the count. The last one, i = 29, asks for 4.
    for (int i = 0; i < 30; ++i)
        set_thread_num(i % 2 ? 4 : 3);
    dispatcher.join();
    EXPECT_FALSE(failed.load());
    EXPECT_EQ(covered.load(), 300ul * 64);
    set_thread_num(4);
}

TEST(ThreadPool, StopRunsEveryQueuedTaskAndRefusesNewOnes)
{
    // A pool of its own, because stopping the shared instance would take the workers away from the
    // other tests.
    ThreadPool pool(2);
    std::atomic<int> ran{0};
    std::vector<std::future<void>> futures;
    for (int i = 0; i < 40; ++i)
        futures.push_back(pool.enqueue(
            [&ran](unsigned, unsigned) {
                // The pause makes it likely that many of the 40 tasks are still queued behind the
                // two workers when the stop comes.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++ran;
            },
            0, 1));
    pool.stopWorkers();
    // Read straight after the stop without waiting on the futures: stopWorkers itself must run the
    // queue empty and join before it returns.
    EXPECT_EQ(ran.load(), 40);
    EXPECT_EQ(pool.workerCount(), 0u);
    try {
        // Work handed to a stopped pool must be refused with an exception, since no worker is left
        // to fulfil its future.
        pool.enqueue([](unsigned, unsigned) {}, 0, 1);
        FAIL();
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "enqueue on stopped ThreadPool");
    }
}

TEST(ThreadPool, ExceptionInASliceReachesTheCallerAfterEverySliceEnded)
{
    set_thread_num(4);
    std::atomic<int> finished{0};
    try {
        dispatch_worker(
            [&finished](unsigned start, unsigned) {
                // Index 0 throws at once while the other indices sleep for 30 ms, so an exception
                // passed on too early would be caught with `finished` still below 7. Waiting
                // matters because tasks usually refer to the caller's locals, which unwinding
                // destroys.
                if (start == 0)
                    throw std::runtime_error("slice failed");
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                ++finished;
            },
            8);
        FAIL() << "the slice's exception must reach the caller";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "slice failed");
        // One index a step: every other index ran.
        EXPECT_EQ(finished.load(), 7);
    }
}

// Every link of every chain runs once, each after the link before it in its chain has
// ended, whatever the number of workers and of chains.
TEST(ThreadPool, ChainsRunEveryLinkOnceInTheirOrder)
{
    for (unsigned workers : {1u, 2u, 4u}) {
        ASSERT_EQ(set_thread_num(workers), workers);
        // The counts lie below, at and above the numbers of workers, so threads are left without a
        // chain in some runs and have to share out several in others.
        for (unsigned chains : {1u, 3u, 8u, 13u}) {
            const unsigned links = 5;
            // done[c] is the number of links of chain c that have ended. The vector is built at
            // its final size, as atomics can be neither copied nor moved.
            std::vector<std::atomic<unsigned>> done(chains);
            std::atomic<unsigned> runs{0}, outOfOrder{0};
            dispatch_chains(
                [&](unsigned chain, unsigned link) {
                    // Link n may start only when exactly n links have ended. If link 2 started
                    // while link 1 was still running, it would read 1 here; a repeated link would
                    // read too high a number.
                    if (done[chain].load() != link)
                        ++outOfOrder;
                    // A little work, so the threads take turns on the chains.
                    std::this_thread::sleep_for(std::chrono::microseconds(50 * (chain % 3)));
                    // Stored after the work, so that the count stands for ended links and not for
                    // started ones.
                    done[chain].store(link + 1);
                    ++runs;
                },
                chains, links);
            EXPECT_EQ(runs.load(), chains * links) << workers << " workers, " << chains << " chains";
            EXPECT_EQ(outOfOrder.load(), 0u) << workers << " workers, " << chains << " chains";
            for (unsigned c = 0; c < chains; ++c)
                EXPECT_EQ(done[c].load(), links);
        }
    }
    ASSERT_EQ(set_thread_num(4), 4u);
}

// A chain is not tied to the thread that began it: while the first link of the first
// chain waits for the second chain to end, both chains the calling thread began with,
// another thread takes the second chain over between two of its links.
TEST(ThreadPool, AChainIsTakenOverBetweenTwoOfItsLinks)
{
    ASSERT_EQ(set_thread_num(4), 4u);
    std::mutex mutex;
    std::condition_variable secondEnded;
    unsigned secondLinks = 0;
    std::vector<unsigned> runs(8, 0);
    dispatch_chains(
        [&](unsigned chain, unsigned link) {
            std::unique_lock<std::mutex> lock(mutex);
            ++runs[chain];
            // The wait gives up the mutex, so links on other threads can run meanwhile. If the
            // second chain has already ended, the predicate is true and it returns at once. Were
            // that chain tied to the thread blocked here, the test would hang.
            if (chain == 0 && link == 0)
                secondEnded.wait(lock, [&secondLinks]() { return secondLinks == 4; });
            // Counted under the mutex that the waiting predicate reads with, so the fourth link's
            // notification can't slip in between its check and its sleep.
            if (chain == 1 && ++secondLinks == 4)
                secondEnded.notify_all();
        },
        8, 4);
    EXPECT_EQ(runs, std::vector<unsigned>(8, 4));
}

TEST(ThreadPool, AFailedLinkReachesTheCallerAndStartsNoOther)
{
    for (unsigned workers : {1u, 4u}) {
        ASSERT_EQ(set_thread_num(workers), workers);
        std::atomic<unsigned> afterFailure{0};
        try {
            dispatch_chains(
                [&](unsigned chain, unsigned link) {
                    // The chain has three links, so after this failure link 2 is the one that must
                    // not start. Links of the other three chains may or may not run and are not
                    // counted.
                    if (chain == 0 && link == 1)
                        throw std::runtime_error("link failed");
                    if (chain == 0 && link > 1)
                        ++afterFailure;
                },
                4, 3);
            FAIL() << "the link's exception must reach the caller";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), "link failed");
        }
        EXPECT_EQ(afterFailure.load(), 0u);
    }
    ASSERT_EQ(set_thread_num(4), 4u);
}

// The jobs given alongside the chains run once each, beside them, on any number of workers.
TEST(ThreadPool, JobsAlongsideTheChainsRunOnceEach)
{
    for (unsigned workers : {1u, 4u}) {
        ASSERT_EQ(set_thread_num(workers), workers);
        // With 0 chains the jobs are the only work, and they must still run.
        for (unsigned chains : {0u, 1u, 8u}) {
            std::vector<std::atomic<unsigned>> linksRun(chains), jobsRun(5);
            // The jobs arrive as ranges, like the slices of dispatch_worker, so the task has to
            // loop from start to stop and not assume one job a call.
            const SliceTask jobs = [&jobsRun](unsigned start, unsigned stop) {
                for (unsigned k = start; k < stop; ++k)
                    ++jobsRun[k];
            };
            // Three links per chain and five jobs. The jobs are passed by pointer, so the task
            // object has to outlive the call.
            dispatch_chains([&linksRun](unsigned chain, unsigned) { ++linksRun[chain]; }, chains, 3, &jobs, 5);
            for (unsigned c = 0; c < chains; ++c)
                EXPECT_EQ(linksRun[c].load(), 3u) << workers << " workers, " << chains << " chains";
            for (unsigned k = 0; k < 5; ++k)
                EXPECT_EQ(jobsRun[k].load(), 1u) << workers << " workers, " << chains << " chains";
        }
    }
    ASSERT_EQ(set_thread_num(4), 4u);
}
