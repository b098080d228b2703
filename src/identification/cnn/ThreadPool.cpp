#include "identification/cnn/ThreadPool.h"

#include "identification/cnn/EasyCnnLog.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <shared_mutex>
#include <stdexcept>

namespace EasyCNN {

namespace {
// A restart of the pool waits for dispatches in flight and later dispatches
// wait for the restart, so no dispatch meets a stopped pool.
std::shared_mutex &restartLock()
{
    static std::shared_mutex lock;
    return lock;
}
} // namespace

ThreadPool &ThreadPool::instance()
{
    static ThreadPool pool(2);
    return pool;
}

ThreadPool::ThreadPool(unsigned count)
{
    startWorkers(count);
}

ThreadPool::~ThreadPool()
{
    stopWorkers();
}

std::future<void> ThreadPool::enqueue(SliceTask task, unsigned start, unsigned end)
{
    auto packaged = std::make_shared<std::packaged_task<void()>>(
        [task = std::move(task), start, end]() { task(start, end); });
    std::future<void> result = packaged->get_future();
    post([packaged]() { (*packaged)(); });
    return result;
}

void ThreadPool::startWorkers(unsigned count)
{
    std::lock_guard<std::mutex> lock(workersMutex);
    std::vector<Worker *> added;
    {
        std::lock_guard<std::mutex> queueLock(queueMutex);
        stop = false;
        for (unsigned i = 0; i < count; ++i) {
            workerQueues.push_back(std::make_unique<Worker>());
            added.push_back(workerQueues.back().get());
        }
    }
    for (Worker *own : added)
        workers.emplace_back([this, own]() { workerLoop(*own); });
    runningWorkers.store(static_cast<unsigned>(workers.size()));
}

void ThreadPool::stopWorkers()
{
    std::lock_guard<std::mutex> lock(workersMutex);
    {
        std::lock_guard<std::mutex> queueLock(queueMutex);
        stop = true;
        wakeAll();
    }
    for (std::thread &worker : workers) {
        if (worker.joinable())
            worker.join();
    }
    workers.clear();
    runningWorkers.store(0);
    std::lock_guard<std::mutex> queueLock(queueMutex);
    workerQueues.clear();
    tasks.clear();
    queued.store(0);
}

std::vector<std::thread::id> ThreadPool::workerIds() const
{
    std::lock_guard<std::mutex> lock(workersMutex);
    std::vector<std::thread::id> ids;
    for (const std::thread &worker : workers)
        ids.push_back(worker.get_id());
    return ids;
}

namespace {
// How long a worker that has run a job, and a dispatch waiting for its slices, look
// before they sleep: longer than the gaps between the passes of a training step,
// short enough that a pool between steps costs next to nothing.
constexpr std::chrono::microseconds lookingTime(100);
constexpr std::chrono::microseconds waitingTime(300);

// Waits until done() holds: a few pauses, then yielding the processor to any thread
// that wants it, until the time is up; false when it is.
template <typename Done>
bool lookFor(const Done &done, std::chrono::microseconds time)
{
    for (int i = 0; i < 64; ++i) {
        if (done())
            return true;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    const auto until = std::chrono::steady_clock::now() + time;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

void ThreadPool::wakeAll()
{
    // Taking a worker's lock before its wake-up means a worker that has found nothing to
    // do under that lock is already waiting when the wake-up comes.
    for (const std::unique_ptr<Worker> &queue : workerQueues) {
        { const std::lock_guard<std::mutex> lock(queue->mutex); }
        queue->condition.notify_all();
    }
}

void ThreadPool::post(std::function<void()> job)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    if (stop)
        throw std::runtime_error("enqueue on stopped ThreadPool");
    tasks.push_back(std::move(job));
    queued.fetch_add(1);
    // Any worker may take it: every sleeping one is woken (dispatches use postTo).
    wakeAll();
}

void ThreadPool::postTo(unsigned worker, std::function<void()> job)
{
    Worker *own = nullptr;
    {
        // The list of queues changes only while no dispatch runs (set_thread_num waits for
        // them), so reading it needs no lock of the shared queue.
        own = workerQueues[worker % workerQueues.size()].get();
        std::lock_guard<std::mutex> lock(own->mutex);
        if (stop)
            throw std::runtime_error("enqueue on stopped ThreadPool");
        own->jobs.push_back(std::move(job));
        own->queued.fetch_add(1);
    }
    // A worker that looks takes the job without a wake-up; one that stops looking
    // checks its jobs under its lock before it sleeps, so no job is left behind.
    if (!own->looking.load())
        own->condition.notify_one();
}

bool ThreadPool::takeShared(std::function<void()> &task)
{
    if (queued.load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard<std::mutex> lock(queueMutex);
    if (tasks.empty())
        return false;
    task = std::move(tasks.front());
    tasks.pop_front();
    queued.fetch_sub(1);
    return true;
}

void ThreadPool::workerLoop(Worker &own)
{
    bool ranJob = false;
    const auto ready = [this, &own]() {
        return stop.load() || own.queued.load(std::memory_order_acquire) > 0
               || queued.load(std::memory_order_acquire) > 0;
    };
    for (;;) {
        std::function<void()> task;
        if (ranJob && !ready()) {
            own.looking.store(true);
            lookFor(ready, lookingTime);
            own.looking.store(false);
        }
        {
            std::unique_lock<std::mutex> lock(own.mutex);
            own.condition.wait(lock, ready);
            if (!own.jobs.empty()) {
                task = std::move(own.jobs.front());
                own.jobs.pop_front();
                own.queued.fetch_sub(1);
            }
        }
        if (!task && !takeShared(task)) {
            if (!stop.load())
                continue; // another worker took the shared job
            // Stopped: the jobs queued before have all run, then the worker ends.
            const std::lock_guard<std::mutex> lock(queueMutex);
            const std::lock_guard<std::mutex> ownLock(own.mutex);
            if (tasks.empty() && own.jobs.empty())
                return;
            continue;
        }
        task();
        ranJob = true;
    }
}

unsigned set_thread_num(unsigned count)
{
    EASYCNN_CHECK("EasyCNN::set_thread_num", count > 0, "number of thread must be larger than 0");
    std::unique_lock<std::shared_mutex> lock(restartLock());
    ThreadPool &pool = ThreadPool::instance();
    if (count != pool.workerCount()) {
        pool.stopWorkers();
        pool.startWorkers(count);
    }
    return pool.workerCount();
}

unsigned get_thread_num()
{
    return ThreadPool::instance().workerCount();
}

namespace {
// The slices of one dispatch that run on the workers: each records its failure and
// counts itself done. Shared with the queued jobs, so a job still queued when the
// pool stops never refers to a dispatch that has returned.
struct Dispatch
{
    const SliceTask *task = nullptr;
    std::vector<std::exception_ptr> failures;
    std::atomic<unsigned> left{0};
    std::mutex mutex;
    std::condition_variable ended;

    void run(unsigned slice, unsigned start, unsigned end)
    {
        try {
            (*task)(start, end);
        } catch (...) {
            failures[slice] = std::current_exception();
        }
        if (left.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> lock(mutex);
            ended.notify_all();
        }
    }

    void wait()
    {
        const auto done = [this]() { return left.load(std::memory_order_acquire) == 0; };
        if (lookFor(done, waitingTime))
            return;
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, done);
    }
};
} // namespace

void dispatch_worker(const SliceTask &task, unsigned count)
{
    if (count == 0)
        return;
    std::shared_lock<std::shared_mutex> lock(restartLock());
    ThreadPool &pool = ThreadPool::instance();
    const unsigned workers = pool.workerCount();
    if (workers < 2 || count == 1) {
        task(0, count);
        return;
    }
    const unsigned slice = count / workers;
    const unsigned remainder = count % workers;
    // The caller runs the first slice itself while the workers run the others:
    // it would only wait otherwise, and one wake-up fewer is one fewer to wait for.
    const unsigned firstEnd = slice + (remainder > 0 ? 1 : 0);
    const unsigned slices = std::min(workers, count);
    auto dispatch = std::make_shared<Dispatch>();
    dispatch->task = &task;
    dispatch->failures.resize(slices);
    dispatch->left.store(slices - 1);
    std::exception_ptr enqueueFailure;
    unsigned start = firstEnd, posted = 0;
    for (unsigned i = 1; i < slices; ++i) {
        const unsigned end = start + slice + (i < remainder ? 1 : 0);
        try {
            pool.postTo(i - 1, [dispatch, i, start, end]() { dispatch->run(i, start, end); });
        } catch (...) {
            enqueueFailure = std::current_exception();
            break;
        }
        ++posted;
        start = end;
    }
    if (enqueueFailure) {
        // The slices never queued count as ended; the queued ones are waited for.
        if (dispatch->left.fetch_sub(slices - 1 - posted) != slices - 1 - posted)
            dispatch->wait();
        std::rethrow_exception(enqueueFailure);
    }
    try {
        task(0, firstEnd);
    } catch (...) {
        dispatch->failures[0] = std::current_exception();
    }
    // Every queued slice ends before the caller may reuse its buckets, also when one failed.
    dispatch->wait();
    for (const std::exception_ptr &failure : dispatch->failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace EasyCNN
