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
// before they sleep: longer than the gaps between the passes of a training step and
// between its steps, also when other programs share the processors and the caller's
// serial parts (the sums over samples, the loss) take several times as long as on
// an idle machine: a worker woken from sleep starts tens of microseconds later, once
// for each of the dozen passes of a step. A few milliseconds of looking (yielding to
// any thread that wants the processor) after a training ends cost next to nothing.
constexpr std::chrono::microseconds lookingTime(2000);
constexpr std::chrono::microseconds waitingTime(2000);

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
// One dispatch. Each thread has its own slice of the range, a worker its n-th, the
// caller the first, and runs it front to back in steps; a thread done with its own
// then takes the steps still left in the others' slices. The system may leave a
// worker off its processor for longer than a whole pass (other programs run on the
// same processors), and the pass then ends with the others instead of waiting for
// it. Every index belongs to one step, and a step's results do not depend on which
// thread runs it, so they are those of any number of workers. Shared with the queued
// jobs, so a job still queued when the dispatch has returned finds nothing left.
struct Dispatch
{
    // A slice's next step and its end, on a line of its own: the owner moves it at
    // every step, a thief only when its own slice is done.
    struct alignas(64) Slice
    {
        std::atomic<unsigned> next{0};
        unsigned end = 0;
    };
    const SliceTask *task = nullptr;
    unsigned step = 1;
    std::unique_ptr<Slice[]> slices;
    unsigned sliceCount = 0;
    std::atomic<unsigned> left{0}; // the indices not yet done
    std::mutex mutex;              // guards failure and failureStart
    std::exception_ptr failure;
    unsigned failureStart = 0;
    std::condition_variable ended;

    explicit Dispatch(unsigned count) : slices(new Slice[count]), sliceCount(count) {}

    // Runs the steps left in slice until there are none; the indices it ran.
    unsigned drain(unsigned slice)
    {
        Slice &own = slices[slice];
        unsigned ran = 0;
        while (own.next.load(std::memory_order_relaxed) < own.end) {
            const unsigned start = own.next.fetch_add(step, std::memory_order_relaxed);
            if (start >= own.end)
                break;
            const unsigned stop = std::min(own.end, start + step);
            try {
                (*task)(start, stop);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!failure || start < failureStart) {
                    failure = std::current_exception();
                    failureStart = start;
                }
            }
            ran += stop - start;
        }
        return ran;
    }

    // Slice first, then what is left of every other one.
    void runFrom(unsigned first)
    {
        unsigned ran = 0;
        for (unsigned k = 0; k < sliceCount; ++k)
            ran += drain((first + k) % sliceCount);
        endIndices(ran);
    }

    void endIndices(unsigned count)
    {
        if (count > 0 && left.fetch_sub(count, std::memory_order_acq_rel) == count) {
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

// The indices a thread takes at once: one for the passes of a network (a sample or a
// block of a layer's outputs), more where a range has many, so that a step costs
// more than taking it.
unsigned stepFor(unsigned count, unsigned slices)
{
    constexpr unsigned stepsPerSlice = 8;
    return std::max(1u, count / (slices * stepsPerSlice));
}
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
    const unsigned slices = std::min(workers, count);
    auto dispatch = std::make_shared<Dispatch>(slices);
    dispatch->task = &task;
    dispatch->step = stepFor(count, slices);
    for (unsigned i = 0, start = 0; i < slices; ++i) {
        dispatch->slices[i].next.store(start, std::memory_order_relaxed);
        start += slice + (i < remainder ? 1 : 0);
        dispatch->slices[i].end = start;
    }
    dispatch->left.store(count, std::memory_order_relaxed);
    // The caller runs the first slice itself while the workers run the others:
    // it would only wait otherwise, and one wake-up fewer is one fewer to wait for.
    std::exception_ptr enqueueFailure;
    unsigned posted = 0;
    for (unsigned i = 1; i < slices; ++i) {
        try {
            pool.postTo(i - 1, [dispatch, i]() { dispatch->runFrom(i); });
        } catch (...) {
            enqueueFailure = std::current_exception();
            break;
        }
        ++posted;
    }
    if (enqueueFailure) {
        // The indices never queued, and the caller's, count as done without running;
        // the queued ones are waited for (their workers may also take nothing else).
        unsigned dropped = 0;
        for (unsigned i = 0; i < slices; ++i) {
            if (i == 0 || i > posted) {
                Dispatch::Slice &s = dispatch->slices[i];
                const unsigned from = s.next.exchange(s.end);
                dropped += from < s.end ? s.end - from : 0;
            }
        }
        dispatch->endIndices(dropped);
        dispatch->wait();
        std::rethrow_exception(enqueueFailure);
    }
    dispatch->runFrom(0);
    // Every step ends before the caller may reuse its buckets, also when one failed.
    dispatch->wait();
    if (dispatch->failure)
        std::rethrow_exception(dispatch->failure);
}

namespace {
// One dispatch_chains. Each chain's state is its next link, times two, plus one while a
// thread runs a link of it: a thread takes a link by setting that one, and the link's
// results reach whichever thread takes the chain's next link through the same word.
struct Chains
{
    // On a line of its own: the threads take and hand back different chains at once.
    struct alignas(64) State
    {
        std::atomic<unsigned> word{0};
    };
    const ChainTask *task = nullptr;
    const SliceTask *alongside = nullptr;
    unsigned chains = 0;
    unsigned links = 0;
    unsigned extra = 0; // the one-link chains of alongside, after the others
    unsigned threads = 0;
    std::unique_ptr<State[]> states;
    std::atomic<bool> failed{false};

    Chains(const ChainTask &t, unsigned chainCount, unsigned linkCount, const SliceTask *besides,
           unsigned besidesCount, unsigned threadCount)
        : task(&t), alongside(besides), chains(chainCount), links(linkCount), extra(besidesCount),
          threads(threadCount), states(new State[chainCount + besidesCount])
    {
    }

    unsigned linksOf(unsigned c) const { return c < chains ? links : 1; }

    // Takes chain c for one link; false when it is taken or has no link left.
    bool take(unsigned c, unsigned &link)
    {
        std::atomic<unsigned> &word = states[c].word;
        unsigned state = word.load(std::memory_order_relaxed);
        if ((state & 1u) != 0 || (state >> 1) >= linksOf(c))
            return false;
        if (!word.compare_exchange_strong(state, state | 1u, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        link = state >> 1;
        return true;
    }

    // Thread `own`'s loop. It has its own run of chains and runs them a link at a time in
    // turn, so that between two links of a chain another thread may take the chain over;
    // once none of its own is free it takes over the others' chains in the same way.
    // Chain k of thread own's run: its share of the chains, then its share of the others.
    unsigned ownChain(unsigned own, unsigned k) const
    {
        const unsigned first = unsigned(uint64_t(chains) * own / threads);
        const unsigned end = unsigned(uint64_t(chains) * (own + 1) / threads);
        if (k < end - first)
            return first + k;
        return chains + unsigned(uint64_t(extra) * own / threads) + (k - (end - first));
    }
    unsigned ownCount(unsigned own) const
    {
        return unsigned(uint64_t(chains) * (own + 1) / threads) - unsigned(uint64_t(chains) * own / threads)
               + unsigned(uint64_t(extra) * (own + 1) / threads) - unsigned(uint64_t(extra) * own / threads);
    }

    void run(unsigned own)
    {
        const unsigned mine = ownCount(own);
        const unsigned all = chains + extra;
        const unsigned after = mine > 0 ? ownChain(own, mine - 1) + 1 : 0;
        unsigned turn = 0;
        for (;;) {
            if (failed.load(std::memory_order_relaxed))
                return;
            unsigned chain = all, link = 0;
            for (unsigned k = 0; k < mine && chain == all; ++k) {
                const unsigned c = ownChain(own, (turn + k) % mine);
                if (take(c, link)) {
                    chain = c;
                    turn = (turn + k + 1) % mine;
                }
            }
            for (unsigned k = 0; k < all && chain == all; ++k) {
                const unsigned c = (after + k) % all;
                if (take(c, link))
                    chain = c;
            }
            if (chain == all)
                return;
            try {
                if (chain < chains)
                    (*task)(chain, link);
                else
                    (*alongside)(chain - chains, chain - chains + 1);
            } catch (...) {
                failed.store(true, std::memory_order_relaxed);
                states[chain].word.store(linksOf(chain) << 1, std::memory_order_release);
                throw;
            }
            states[chain].word.store((link + 1) << 1, std::memory_order_release);
        }
    }
};
} // namespace

void dispatch_chains(const ChainTask &task, unsigned chains, unsigned links, const SliceTask *alongside,
                     unsigned alongsideCount)
{
    if (chains == 0 || links == 0)
        chains = 0;
    if (!alongside)
        alongsideCount = 0;
    if (chains + alongsideCount == 0)
        return;
    const unsigned workers = get_thread_num();
    if (workers < 2 || chains + alongsideCount == 1) {
        for (unsigned link = 0; link < links && chains > 0; ++link)
            for (unsigned chain = 0; chain < chains; ++chain)
                task(chain, link);
        for (unsigned k = 0; k < alongsideCount; ++k)
            (*alongside)(k, k + 1);
        return;
    }
    const unsigned threads = std::min(workers, chains + alongsideCount);
    Chains state(task, chains, links, alongside, alongsideCount, threads);
    // One loop per thread; a loop another thread runs for a late one finds the links taken.
    dispatch_worker([&state](unsigned start, unsigned stop) {
        for (unsigned k = start; k < stop; ++k)
            state.run(k);
    }, threads);
}

} // namespace EasyCNN
