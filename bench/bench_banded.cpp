// The banded solve of the penalised fits against LAPACK's banded Cholesky
// (dpbtrf/dpbtrs through LAPACKE, OpenBLAS underneath) on the same system
// I + λDᵀD, λ = 20, order 2: the program's own O(n·k²) LDLᵀ is used because it is
// faster at these sizes (no per-column library calls for a bandwidth of 2).
#include "processing/BandedSolver.h"

#include <benchmark/benchmark.h>

#include <lapacke.h>

#include <cmath>
#include <vector>

namespace {
std::vector<double> rightHandSide(int n)
{
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        y[std::size_t(i)] = 3000 + 800 * std::sin(i * 0.01) + 50 * std::sin(i * 1.3);
    return y;
}
}

static void BM_BandedOwnLdlt(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<double> penalty;
    differencePenaltyBand(n, 2, 20.0, penalty);
    const std::vector<double> y = rightHandSide(n);
    std::vector<double> system(penalty.size()), z(static_cast<std::size_t>(n));
    BandedSolver solver;
    for (auto _ : state) {
        system = penalty;
        for (int i = 0; i < n; ++i)
            system[std::size_t(i) * 3] += 1.0;
        solver.factorise(system.data(), n, 2, BandedSolver::Pivots::Positive);
        solver.solve(y.data(), z.data());
        benchmark::DoNotOptimize(z.data());
    }
}
BENCHMARK(BM_BandedOwnLdlt)->Arg(2048)->Arg(5801)->Unit(benchmark::kMicrosecond);

static void BM_BandedLapackDpbtrf(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<double> penalty;
    differencePenaltyBand(n, 2, 20.0, penalty);
    // LAPACK's lower band storage, column-major with ldab = 3: ab[d + 3j] = A(j + d, j).
    std::vector<double> lapackBand(std::size_t(3) * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int d = 0; d <= 2 && d <= i; ++d)
            lapackBand[std::size_t(d) + 3 * std::size_t(i - d)] = penalty[std::size_t(i) * 3 + d] + (d == 0 ? 1.0 : 0.0);
    const std::vector<double> y = rightHandSide(n);
    std::vector<double> ab(lapackBand.size()), z(static_cast<std::size_t>(n));
    for (auto _ : state) {
        ab = lapackBand;
        z = y;
        LAPACKE_dpbtrf(LAPACK_COL_MAJOR, 'L', n, 2, ab.data(), 3);
        LAPACKE_dpbtrs(LAPACK_COL_MAJOR, 'L', n, 2, 1, ab.data(), 3, z.data(), n);
        benchmark::DoNotOptimize(z.data());
    }
}
BENCHMARK(BM_BandedLapackDpbtrf)->Arg(2048)->Arg(5801)->Unit(benchmark::kMicrosecond);
