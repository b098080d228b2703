#include "processing/DforgFilter.h"

#include "processing/RealFft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <map>

namespace {

constexpr int gaussianBins = 5001;
constexpr int offsetFirst = 1999;
constexpr int offsetLast = 2349;
constexpr int maxSpectrumLength = 1 << 26;

struct KernelCache
{
    std::vector<double> taps;
    int N = 0;
    double Wg = 0.0;
    bool valid = false;
    long builds = 0;
    // Spectra of the zero-padded kernel divided by the transform length, by length.
    std::map<int, std::vector<std::complex<double>>> spectra;
};

KernelCache &cache()
{
    static KernelCache instance;
    return instance;
}

bool acceptable(int N, double Wg)
{
    return N >= 1 && N <= DforgFilter::maxRetainedBins && std::isfinite(Wg) && Wg > 0.0;
}

// sin(π·m/L) with m reduced modulo 2L in integers, so large arguments stay exact.
double sinPiRatio(std::int64_t m, std::int64_t L)
{
    m %= 2 * L;
    return std::sin(M_PI * double(m) / double(L));
}

double cosPiRatio(std::int64_t m, std::int64_t L)
{
    m %= 2 * L;
    return std::cos(M_PI * double(m) / double(L));
}

// h_t = (1/L) Σ_k H_k cos(2πkt/L) for t = 0 … count−1, with H_k = 1 for k < N and
// H_{N+j} = G_j. The N ones are summed in closed form (a Dirichlet kernel), the
// Gaussian bins from a cosine table; the same h as the direct sum within rounding.
std::vector<double> inverseTransformHead(int N, const std::vector<double> &G, int count)
{
    const std::int64_t L = std::int64_t(N) + gaussianBins;
    std::vector<double> cosTable(std::size_t(L), 0.0);
    for (std::int64_t m = 0; m < L; ++m)
        cosTable[std::size_t(m)] = std::cos(2.0 * M_PI * double(m) / double(L));

    std::vector<double> h(std::size_t(count), 0.0);
    for (int t = 0; t < count; ++t) {
        double ones;
        if (t == 0)
            ones = double(N);
        else
            ones = sinPiRatio(std::int64_t(N) * t, L) * cosPiRatio(std::int64_t(N - 1) * t, L)
                   / sinPiRatio(t, L);
        double gauss = 0.0;
        std::int64_t index = (std::int64_t(N) * t) % L;
        for (int j = 0; j < gaussianBins; ++j) {
            gauss += G[std::size_t(j)] * cosTable[std::size_t(index)];
            index += t;
            if (index >= L)
                index -= L;
        }
        h[std::size_t(t)] = (ones + gauss) / double(L);
    }
    return h;
}

} // namespace

// Only the centred part of the convolution is kept, out_i = full_{i+2399}. A
// circular convolution of length L wraps full_{m+L} onto full_m, which stays
// clear of the kept part once L ≥ n + 2399; the kernel itself needs L ≥ 4799.
int DforgFilter::transformLength(int n)
{
    return RealFft::powerOfTwoLength(std::max(DforgFilter::kernelLength, n + DforgFilter::kernelCentre));
}

int DforgFilter::buildDforgKernel(int N, double Wg)
{
    if (!acceptable(N, Wg))
        return -1;
    KernelCache &c = cache();
    if (c.valid && N == c.N && std::fabs(Wg - c.Wg) <= 1e-12)
        return 0;
    c.valid = false;
    c.spectra.clear();

    // exp(−j²/2Wg²)/(√(2π)Wg) divided by its largest value, which is j = 0.
    std::vector<double> G(gaussianBins);
    G[0] = 1.0;
    for (int j = 1; j < gaussianBins; ++j)
        G[std::size_t(j)] = std::exp(-double(j) * double(j) / (2.0 * Wg * Wg));

    const std::vector<double> h = inverseTransformHead(N, G, kernelCentre + 1);
    double offset = 0.0;
    for (int t = offsetFirst; t <= offsetLast; ++t)
        offset += h[std::size_t(t)];
    offset /= double(offsetLast - offsetFirst + 1);

    std::vector<double> taps(kernelLength);
    for (int i = 0; i <= kernelCentre; ++i) {
        const double a = h[std::size_t(i)] - offset;
        taps[std::size_t(kernelCentre + i)] = a;
        taps[std::size_t(kernelCentre - i)] = a;
    }
    double sum = 0.0;
    for (double v : taps)
        sum += v;
    for (double &v : taps)
        v /= sum;

    c.taps = std::move(taps);
    c.N = N;
    c.Wg = Wg;
    c.valid = true;
    ++c.builds;
    return 0;
}

int DforgFilter::convolveWithDforgKernel(const double *y, int n, int N, double Wg, double *out)
{
    if (buildDforgKernel(N, Wg) != 0)
        return -1;
    if (n <= 0)
        return 0;
    if (n > maxSpectrumLength)
        return -1; // the transform length would no longer fit an int
    KernelCache &c = cache();
    const int size = transformLength(n);
    const RealFft &fft = RealFft::forLength(size);
    const RealFft::Buffers work = RealFft::threadBuffers(size);

    auto found = c.spectra.find(size);
    if (found == c.spectra.end()) {
        std::fill(work.real, work.real + size, 0.0);
        std::copy(c.taps.begin(), c.taps.end(), work.real);
        fft.forward(work.real, work.spectrum);
        // The inverse transform is not normalised: the 1/L goes into the kernel once.
        std::vector<std::complex<double>> spectrum(work.spectrum, work.spectrum + fft.bins());
        for (std::complex<double> &v : spectrum)
            v /= double(size);
        found = c.spectra.emplace(size, std::move(spectrum)).first;
    }

    std::copy(y, y + n, work.real);
    std::fill(work.real + n, work.real + size, 0.0);
    fft.forward(work.real, work.spectrum);
    const std::complex<double> *kernel = found->second.data();
    for (int k = 0; k < fft.bins(); ++k)
        work.spectrum[k] *= kernel[k];
    fft.inverse(work.spectrum, work.real);
    std::copy(work.real + kernelCentre, work.real + kernelCentre + n, out);
    return 0;
}

int DforgFilter::applyDforgFilter(QVector<double> &spectrum, int N, double Wg)
{
    if (!acceptable(N, Wg))
        return -1;
    // The convolution reads the whole input before it writes, so it filters in place.
    double *values = spectrum.data();
    return convolveWithDforgKernel(values, spectrum.size(), N, Wg, values);
}

std::vector<double> DforgFilter::kernelTaps()
{
    return cache().taps;
}

long DforgFilter::kernelBuildCount()
{
    return cache().builds;
}

void DforgFilter::resetCache()
{
    KernelCache &c = cache();
    c.taps.clear();
    c.spectra.clear();
    c.valid = false;
    c.N = 0;
    c.Wg = 0.0;
}
