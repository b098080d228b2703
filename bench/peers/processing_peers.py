"""The Python side of the side-by-side kernel comparison (scripts/bench-peers.sh).

The peers a user would pick instead of the workbench: pybaselines for the
Whittaker smoother and the airPLS and psalsa baselines, numpy's rfft for the
Dforg convolution, scipy for the wavelet peaks and Savitzky-Golay.

pybaselines is not packaged in Debian, so this script carries a small
transcription of how it solves these fits, from its published description:
lambda·DᵀD built in lower banded storage for every call, the weights added to its
main diagonal, and scipy.linalg.solveh_banded(lower=True, overwrite_ab=True,
check_finite=False) for every weighted fit. The rules applied between the fits
are the workbench's own (the iteration counts, stop test and weights of its
airPLS and psalsa), so both sides do the same work; `check` compares the
transcription with the reference values of the workbench's tests.

    processing_peers.py inputs DIR     writes y2048.txt, y4096.txt, y5801.txt
    processing_peers.py time DIR       prints "name microseconds" per kernel
    processing_peers.py check FILE     compares with tests/processing/reference/baselines.txt
"""
import sys
import time
import warnings

import numpy as np
from scipy.linalg import solveh_banded
from scipy.signal import find_peaks_cwt, savgol_filter


def penalty_lower(n, order, lam):
    """As pybaselines forms it per call: the banded diagonals of lam·DᵀD (lower)."""
    stencil = np.diff(np.eye(order + 1), order, axis=0)[0]
    band = np.zeros((order + 1, n))
    # Column j of the lower band, row k: (DᵀD)[j + k, j] = Σ_r D[r, j + k]·D[r, j].
    for k in range(order + 1):
        for a in range(order + 1 - k):
            b = a + k
            # rows r = j - a, valid for 0 <= r <= n - order - 1
            lo, hi = a, n - order - 1 + a
            band[k, lo:hi + 1] += stencil[a] * stencil[b]
    return lam * band


def whittaker(y, lam=20.0, order=2):
    n = len(y)
    ab = penalty_lower(n, order, lam)
    ab[0] += 1.0
    return solveh_banded(ab, y, lower=True, overwrite_ab=True, check_finite=False)


def airpls(y, lam=1e5, order=2, r=0.1, w=0.05):
    n = len(y)
    penalty = penalty_lower(n, order, lam)
    weights = np.ones(n)
    edges = np.concatenate([np.arange(0, int(np.ceil(n * r))), np.arange(int(np.floor(n - n * r)) - 1, n)])
    stop = 0.001 * np.abs(y).sum()
    for k in range(8):
        ab = penalty.copy()
        ab[0] += weights
        z = solveh_banded(ab, weights * y, lower=True, overwrite_ab=True, check_finite=False)
        d = y - z
        neg = d < 0
        dssn = abs(d[neg].sum())
        if stop > dssn:
            break
        weights[d > 0] = 0
        weights[edges] = w
        weights[neg] = (k + 1) * np.exp(np.abs(d[neg]) / dssn)
    return y - z


def psalsa(y, lam=6e5, p=0.01):
    n = len(y)
    penalty = penalty_lower(n, 2, lam)
    k = (y.max() - y.min()) * 0.125
    w = np.ones(n)
    for _ in range(6):
        ab = penalty.copy()
        ab[0] += w
        z = solveh_banded(ab, w * y, lower=True, overwrite_ab=True, check_finite=False)
        w = np.where(y > z, p * np.exp(-(y - z) / k), np.where(y < z, 1 - p, 0.0))
    return y - z


class RfftConvolution:
    """The Dforg filter as numpy users write it: a 4799-tap kernel whose spectrum is kept per size."""

    def __init__(self):
        j = np.arange(4799) - 2399
        kernel = np.exp(-0.5 * (j / 300.0) ** 2)
        self.kernel = kernel / kernel.sum()
        self.spectra = {}

    def __call__(self, y):
        n = len(y)
        size = 1 << int(np.ceil(np.log2(n + 4799 - 1)))
        spectrum = self.spectra.get(size)
        if spectrum is None:
            spectrum = self.spectra[size] = np.fft.rfft(self.kernel, size)
        full = np.fft.irfft(np.fft.rfft(y, size) * spectrum, size)
        return full[2399:2399 + n]


def raman_like(n, rng):
    x = np.linspace(0.0, 1.0, n)
    background = 3000 + 2500 * x - 1800 * x ** 2 + 1500 * np.exp(-((x - 0.35) / 0.3) ** 2)
    peaks = np.zeros(n)
    for centre, height, width in [(0.12, 4000, 0.004), (0.3, 9000, 0.006), (0.47, 2500, 0.01),
                                  (0.61, 12000, 0.003), (0.78, 5000, 0.008), (0.9, 3000, 0.005)]:
        peaks += height / (1 + ((x - centre) / width) ** 2)
    return background + peaks + rng.normal(scale=40.0, size=n)


def write_inputs(folder):
    rng = np.random.default_rng(2048)
    for n in (2048, 4096, 5801):
        np.savetxt("%s/y%d.txt" % (folder, n), raman_like(n, rng), fmt="%.17g")


def median_time(fn, y, budget=0.3):
    fn(y)
    times = []
    start = time.perf_counter()
    while time.perf_counter() - start < budget or len(times) < 5:
        t0 = time.perf_counter()
        fn(y)
        times.append(time.perf_counter() - t0)
    return float(np.median(times)) * 1e6


def time_peers(folder):
    y = {n: np.loadtxt("%s/y%d.txt" % (folder, n)) for n in (2048, 4096, 5801)}
    dforg = RfftConvolution()
    widths = np.arange(1, 30)
    rows = [
        ("whittakerSmooth", 2048, whittaker), ("whittakerSmooth", 5801, whittaker),
        ("computeAirPlsBaseline", 2048, airpls), ("computeAirPlsBaseline", 5801, airpls),
        ("computePsalsaBaseline", 2048, psalsa), ("computePsalsaBaseline", 5801, psalsa),
        ("DforgCached", 2048, dforg), ("DforgCached", 4096, dforg),
        ("findPeaksCwt", 2048, lambda v: find_peaks_cwt(v, widths)),
        ("savitzkyGolay", 2048, lambda v: savgol_filter(v, 21, 3)),
    ]
    for name, n, fn in rows:
        print("%s/%d %.3f" % (name, n, median_time(fn, y[n])))


def check(reference):
    values = {}
    for line in open(reference):
        if line.startswith("#") or not line.strip():
            continue
        name, *numbers = line.split()
        values[name] = np.array([float(v) for v in numbers])

    def rel(a, b):
        return np.max(np.abs(a - b)) / np.max(np.abs(b))

    worst = max(
        rel(whittaker(values["y600"], 500, 2), values["whittaker_600_500_2"]),
        rel(whittaker(values["y2048"], 20, 2), values["whittaker_2048_20_2"]),
        rel(airpls(values["y2048"], 1e5, 2, 0.1, 0.05), values["airpls_2048_1e5_2"]),
        rel(airpls(values["y600"], 1e5, 3, 0.2, 0.5), values["airpls_600_1e5_3"]),
        rel(psalsa(values["y2048"], 6e5, 0.01), values["psalsa_2048_6e5"]),
        rel(psalsa(values["y600"], 1e4, 0.05), values["psalsa_600_1e4"]),
    )
    print("largest relative difference from the reference values: %.3g" % worst)
    return worst < 1e-8


if __name__ == "__main__":
    warnings.simplefilter("ignore")
    if len(sys.argv) == 3 and sys.argv[1] == "inputs":
        write_inputs(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "time":
        time_peers(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(0 if check(sys.argv[2]) else 1)
    else:
        sys.exit(__doc__)
