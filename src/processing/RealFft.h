#pragma once

#include <complex>

// Real-input discrete Fourier transforms through FFTW. One pair of plans per
// transform length is made the first time the length is used (under a lock,
// since FFTW's planner is not reentrant) and kept for the life of the process;
// executing a plan is reentrant, so any thread may transform.
class RealFft
{
public:
    // The plans for one length (length ≥ 1); made on first use.
    static const RealFft &forLength(int length);
    // The smallest length ≥ minimum whose only prime factors are 2, 3, 5 and 7
    // (the lengths FFTW transforms fastest).
    static int fastLength(int minimum);
    // The smallest length ≥ minimum of the form 2^a·m, m one of 1, 3, 5 and 7:
    // lengths whose butterflies are mostly radix 2, which FFTW transforms fast
    // with an estimated plan (a power of 3 such as 6561 can take several times as long).
    static int powerOfTwoLength(int minimum);

    int length() const { return n; }
    int bins() const { return n / 2 + 1; }

    // spectrum[0 … n/2] = Σ_t in_t·e^(−2πi·kt/n). The input is kept.
    void forward(const double *in, std::complex<double> *spectrum) const;
    // out_t = Σ_k spectrum_k·e^(2πi·kt/n) over the full Hermitian spectrum (not
    // divided by n). The spectrum is overwritten.
    void inverse(std::complex<double> *spectrum, double *out) const;

    // Buffers aligned as FFTW wants them, kept per thread and per length, so
    // transforms on the live pipeline allocate nothing: real holds length values,
    // spectrum bins values. They stay valid until the thread asks the same set for
    // another length. Transforms run only on these buffers (FFTW's alignment).
    struct Buffers
    {
        double *real = nullptr;
        std::complex<double> *spectrum = nullptr;
    };
    static Buffers threadBuffers(int length);

    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;
    ~RealFft();

private:
    explicit RealFft(int length);
    int n = 0;
    void *forwardPlan = nullptr;
    void *inversePlan = nullptr;
};
