#include "processing/RealFft.h"

#include <fftw3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {
std::mutex &plannerLock()
{
    static std::mutex lock;
    return lock;
}

struct AlignedBuffers
{
    double *real = nullptr;
    fftw_complex *spectrum = nullptr;
    explicit AlignedBuffers(int n)
    {
        real = fftw_alloc_real(std::size_t(n));
        spectrum = fftw_alloc_complex(std::size_t(n / 2 + 1));
        if (!real || !spectrum)
            throw std::bad_alloc();
    }
    ~AlignedBuffers()
    {
        fftw_free(real);
        fftw_free(spectrum);
    }
    AlignedBuffers(const AlignedBuffers &) = delete;
    AlignedBuffers &operator=(const AlignedBuffers &) = delete;
};

RealFft::Buffers buffersFrom(std::map<int, std::unique_ptr<AlignedBuffers>> &store, int length)
{
    // A thread that meets many lengths keeps only the recent ones.
    constexpr std::size_t keptLengths = 16;
    auto found = store.find(length);
    if (found == store.end() && store.size() >= keptLengths)
        store.clear();
    if (found == store.end())
        found = store.emplace(length, std::make_unique<AlignedBuffers>(length)).first;
    return {found->second->real, reinterpret_cast<std::complex<double> *>(found->second->spectrum)};
}
}

RealFft::RealFft(int length)
    : n(length)
{
    // Planned on scratch arrays of FFTW's own alignment; every array the plans
    // later run on comes from fftw_alloc as well, so the alignments agree.
    AlignedBuffers scratch(n);
    // Estimated, not measured: measuring can take seconds on a busy machine (and
    // the first frame would wait for it), and an estimated plan is the same plan
    // on every run, so results do not vary with the machine's load.
    forwardPlan = fftw_plan_dft_r2c_1d(n, scratch.real, scratch.spectrum, FFTW_ESTIMATE);
    inversePlan = fftw_plan_dft_c2r_1d(n, scratch.spectrum, scratch.real, FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    std::lock_guard<std::mutex> guard(plannerLock());
    fftw_destroy_plan(static_cast<fftw_plan>(forwardPlan));
    fftw_destroy_plan(static_cast<fftw_plan>(inversePlan));
}

const RealFft &RealFft::forLength(int length)
{
    static std::map<int, std::unique_ptr<RealFft>> plans;
    std::lock_guard<std::mutex> guard(plannerLock());
    auto found = plans.find(length);
    if (found == plans.end())
        found = plans.emplace(length, std::unique_ptr<RealFft>(new RealFft(length))).first;
    return *found->second;
}

int RealFft::fastLength(int minimum)
{
    for (int n = std::max(minimum, 1);; ++n) {
        int m = n;
        for (int p : {2, 3, 5, 7})
            while (m % p == 0)
                m /= p;
        if (m == 1)
            return n;
    }
}

int RealFft::powerOfTwoLength(int minimum)
{
    const long long wanted = std::max(minimum, 1);
    long long best = -1;
    for (long long odd : {1LL, 3LL, 5LL, 7LL}) {
        long long n = odd;
        while (n < wanted)
            n *= 2;
        if (best < 0 || n < best)
            best = n;
    }
    return best > std::numeric_limits<int>::max() ? fastLength(minimum) : int(best);
}

void RealFft::forward(const double *in, std::complex<double> *spectrum) const
{
    // r2c keeps its input; FFTW's signature is not const only for the other kinds.
    fftw_execute_dft_r2c(static_cast<fftw_plan>(forwardPlan), const_cast<double *>(in),
                         reinterpret_cast<fftw_complex *>(spectrum));
}

void RealFft::inverse(std::complex<double> *spectrum, double *out) const
{
    fftw_execute_dft_c2r(static_cast<fftw_plan>(inversePlan), reinterpret_cast<fftw_complex *>(spectrum), out);
}

RealFft::Buffers RealFft::threadBuffers(int length)
{
    thread_local std::map<int, std::unique_ptr<AlignedBuffers>> store;
    return buffersFrom(store, length);
}
