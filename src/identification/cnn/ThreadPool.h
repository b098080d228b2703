#pragma once

// The process-wide worker pool that spreads the per-sample work of a layer's
// pass over long-lived threads, and the dispatch that slices a sample range.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace EasyCNN {

// A slice task: the start and the (exclusive) end of its sample range.
using SliceTask = std::function<void(unsigned start, unsigned end)>;

class ThreadPool
{
public:
    // The one pool of the process, created with 2 workers on first use.
    static ThreadPool &instance();

    explicit ThreadPool(unsigned count);
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;
    virtual ~ThreadPool();

    // Queues task(start, end) on the queue every worker serves, first in first out,
    // and wakes the sleeping workers (one takes it); throws std::runtime_error
    // "enqueue on stopped ThreadPool" after stopWorkers.
    std::future<void> enqueue(SliceTask task, unsigned start, unsigned end);
    // Queues a job without a future (a dispatch learns of its slices' ends itself)
    // for any worker; throws as enqueue after stopWorkers.
    void post(std::function<void()> job);
    // The same for worker `worker` (below workerCount) alone: a dispatch gives its
    // n-th slice to the same worker every time, so the samples a worker made in one
    // pass are still in its cache for the next.
    void postTo(unsigned worker, std::function<void()> job);
    // Clears the stop flag and starts count workers.
    void startWorkers(unsigned count);
    // Stops the pool and joins every worker; tasks queued before have all run
    // when it returns.
    void stopWorkers();
    unsigned workerCount() const { return runningWorkers.load(); }
    std::vector<std::thread::id> workerIds() const;

private:
    // One worker's own jobs, under its own lock, and its wake-up: a dispatch hands each
    // worker its slice without the workers and the caller taking turns at one lock (with
    // four workers that turn-taking cost more than the slices of the smaller passes).
    // queued and looking are read without the lock: a worker that has just run a job
    // keeps looking for the next for a moment, since the passes of a training step come
    // one after another, each a few tens of microseconds apart, and a worker woken from
    // sleep takes about as long to start.
    struct Worker
    {
        std::mutex mutex;
        std::deque<std::function<void()>> jobs;
        std::condition_variable condition;
        std::atomic<unsigned> queued{0};
        std::atomic<bool> looking{false};
    };
    void workerLoop(Worker &own);
    // Takes the next job of the shared queue, if any.
    bool takeShared(std::function<void()> &task);
    // Wakes every worker, also one between its last look and its sleep.
    void wakeAll();

    std::vector<std::thread> workers;
    mutable std::mutex workersMutex;
    std::atomic<unsigned> runningWorkers{0};
    // Guarded by queueMutex, as is the list of workers' queues; stop is written under it.
    std::deque<std::function<void()>> tasks;
    std::vector<std::unique_ptr<Worker>> workerQueues;
    std::mutex queueMutex;
    std::atomic<bool> stop{false};
    // The jobs in tasks.
    std::atomic<unsigned> queued{0};
};

// Sets the number of workers (restarting the pool only on a change) and
// returns it; waits for dispatches in flight. count 0 fails a check.
unsigned set_thread_num(unsigned count);
unsigned get_thread_num();
// Runs task over [0, count) and waits for all of it: the range is cut into one slice
// per worker (the first count % workers slices one longer), the first the calling
// thread's and slice n worker n - 1's, each run in steps of count / (8 x slices)
// indices, at least one, that never cross a slice's end; a thread done
// with its own slice takes the steps left in the others. Every index is in one call.
// Rethrows, after every step ended, the exception of the failed step that starts
// first. count 1 or a single worker runs on the calling thread in one call; count 0 nothing.
void dispatch_worker(const SliceTask &task, unsigned count);

// A link of a chain: task(chain, link).
using ChainTask = std::function<void(unsigned chain, unsigned link)>;
// Runs task(chain, link) for every chain below chains and link below links, a link of a
// chain only once the link before it in the same chain has ended, and waits for all of
// them. With several workers the links are handed out one at a time, every chain's first
// link, then every chain's second, ..., each to the next thread that is free (the calling
// thread one of them), so a thread on a processor that runs slower (other programs share
// it) takes fewer links instead of holding up the others. With a single worker, or a single
// chain, the calling thread runs them link by link, every chain's first link first.
// After a link failed no other starts; the exception is rethrown once every started link ended.
// alongside, when given, also runs alongside(k, k + 1) for every k below alongsideCount, each
// like a chain of one link of its own (after the chains' links with a single worker).
void dispatch_chains(const ChainTask &task, unsigned chains, unsigned links, const SliceTask *alongside = nullptr,
                     unsigned alongsideCount = 0);

} // namespace EasyCNN
