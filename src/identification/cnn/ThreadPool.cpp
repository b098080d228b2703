#include "identification/cnn/ThreadPool.h"

#include "identification/cnn/EasyCnnLog.h"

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
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (stop)
            throw std::runtime_error("enqueue on stopped ThreadPool");
        tasks.emplace_back([packaged]() { (*packaged)(); });
    }
    condition.notify_one();
    return result;
}

void ThreadPool::startWorkers(unsigned count)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        stop = false;
    }
    std::lock_guard<std::mutex> lock(workersMutex);
    for (unsigned i = 0; i < count; ++i)
        workers.emplace_back([this]() { workerLoop(); });
    runningWorkers.store(static_cast<unsigned>(workers.size()));
}

void ThreadPool::stopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        stop = true;
    }
    condition.notify_all();
    std::lock_guard<std::mutex> lock(workersMutex);
    for (std::thread &worker : workers) {
        if (worker.joinable())
            worker.join();
    }
    workers.clear();
    runningWorkers.store(0);
    std::lock_guard<std::mutex> queueLock(queueMutex);
    tasks.clear();
}

std::vector<std::thread::id> ThreadPool::workerIds() const
{
    std::lock_guard<std::mutex> lock(workersMutex);
    std::vector<std::thread::id> ids;
    for (const std::thread &worker : workers)
        ids.push_back(worker.get_id());
    return ids;
}

void ThreadPool::workerLoop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            condition.wait(lock, [this]() { return stop || !tasks.empty(); });
            if (stop && tasks.empty())
                return;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        task();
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
    std::vector<std::future<void>> futures;
    futures.reserve(workers);
    std::exception_ptr enqueueFailure;
    unsigned start = firstEnd;
    for (unsigned i = 1; i < workers && start < count; ++i) {
        const unsigned end = start + slice + (i < remainder ? 1 : 0);
        try {
            futures.push_back(pool.enqueue(task, start, end));
        } catch (...) {
            enqueueFailure = std::current_exception();
            break;
        }
        start = end;
    }
    std::exception_ptr firstFailure;
    if (!enqueueFailure) {
        try {
            task(0, firstEnd);
        } catch (...) {
            firstFailure = std::current_exception();
        }
    }
    // Every queued slice ends before the caller may reuse its buckets, also when one failed.
    for (std::future<void> &future : futures)
        future.wait();
    if (enqueueFailure)
        std::rethrow_exception(enqueueFailure);
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    for (std::future<void> &future : futures)
        future.get();
}

} // namespace EasyCNN
