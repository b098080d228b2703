#pragma once

#include <QVector>

#include <vector>

// A fixed, symmetric smoothing FIR filter of 4799 taps designed in the frequency
// domain: the response is 1 over the first N bins and falls off as a Gaussian of
// width Wg over the next 5001; the kernel is the inverse transform, shifted so
// that its far tail (taps 1999 … 2349) averages 0, mirrored about tap 2399 and
// scaled to unit DC gain. One process-wide kernel is cached and rebuilt only when
// N changes or Wg moves by more than 1e-12. GUI thread only.
class DforgFilter
{
public:
    static constexpr int kernelLength = 4799;
    static constexpr int kernelCentre = 2399;
    static constexpr int maxRetainedBins = 1000000;

    // Replaces the spectrum by its filtered form (same length) and returns 0.
    // N outside 1 … 1,000,000, Wg not a finite positive number, or a spectrum of
    // more than 2^26 points return -1 and leave the spectrum unchanged.
    static int applyDforgFilter(QVector<double> &spectrum, int N, double Wg);
    // Makes sure the cache holds the kernel for (N, Wg); -1 for rejected parameters.
    static int buildDforgKernel(int N, double Wg);
    // out_i = Σ_j K_j · y_{i+2399-j} (the centred part of the full convolution,
    // samples beyond the ends counting as 0); out may be y. Returns 0, or -1 for
    // rejected parameters (out untouched).
    static int convolveWithDforgKernel(const double *y, int n, int N, double Wg, double *out);

    // The length of the transforms that filter a spectrum of n points.
    static int transformLength(int n);

    // The cached taps (empty before the first build).
    static std::vector<double> kernelTaps();
    // How many times the kernel has been built in this process.
    static long kernelBuildCount();
    // Forgets the cached kernel (tests).
    static void resetCache();
};
