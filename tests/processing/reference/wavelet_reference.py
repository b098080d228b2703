"""Reference values for the wavelet transform, its extrema masks and the peak finder.

scipy.signal.ricker, scipy.signal.cwt (Debian's scipy 1.10), scipy.signal.argrelmax/argrelmin
with order 1 and mode 'clip', and scipy.signal.find_peaks_cwt as a loose cross-check.
Run with /usr/bin/python3 from this folder; writes wavelet.txt beside it.
"""
import os
import numpy as np
from scipy import signal
from fixture_writer import FixtureWriter

here = os.path.dirname(os.path.abspath(__file__))
out = FixtureWriter(os.path.join(here, "wavelet.txt"), "wavelet_reference.py")
rng = np.random.default_rng(29)

for points, a in [(10, 1), (100, 50), (7, 2), (290, 29), (1, 3)]:
    out.vector("ricker_%d_%d" % (points, a), signal.ricker(points, a))


def mask(indices, n):
    m = np.zeros(n)
    m[indices] = 1
    return m


# Transform of 100 random points: width 1 (10 taps) and width 50 (100 taps), then widths 1..12.
data100 = rng.normal(size=100) * 50 + 200
out.vector("data100", data100)
for tag, widths in [("cwt100_w1_50", [1, 50]), ("cwt100_w1to12", list(range(1, 13)))]:
    t = signal.cwt(data100, signal.ricker, widths)
    out.matrix(tag, t)
    for r in range(t.shape[0]):
        out.vector("%s_max%d" % (tag, r), mask(signal.argrelmax(t[r], order=1, mode="clip")[0], t.shape[1]))
        out.vector("%s_min%d" % (tag, r), mask(signal.argrelmin(t[r], order=1, mode="clip")[0], t.shape[1]))

# Extrema of a vector with plateaus, equal ends and a NaN.
plateau = np.array([3, 3, 1, 2, 2, 1, 5, 4, 4, 6, np.nan, 2, 7, 0, 7, 7])
out.vector("plateau", plateau)
with np.errstate(invalid="ignore"):
    out.vector("plateau_max", mask(signal.argrelmax(plateau, order=1, mode="clip")[0], len(plateau)))
    out.vector("plateau_min", mask(signal.argrelmin(plateau, order=1, mode="clip")[0], len(plateau)))
    out.vector("plateau_max2", mask(signal.argrelmax(plateau, order=2, mode="clip")[0], len(plateau)))


def synthetic(n, peaks, seed):
    """Gaussian and Lorentzian peaks on a gently sloped baseline with Gaussian noise."""
    r = np.random.default_rng(seed)
    i = np.arange(n, dtype=float)
    y = 50 + 0.05 * i + r.normal(scale=8.0, size=n)
    for kind, centre, height, width in peaks:
        if kind == "g":
            y += height * np.exp(-0.5 * ((i - centre) / width) ** 2)
        else:
            y += height / (1 + ((i - centre) / width) ** 2)
    return y


# Well separated peaks: (kind, centre, height, width).
spectra = {
    "synthA": (2048, [("g", 200, 3000, 3), ("l", 420, 5000, 2), ("g", 700, 8000, 6), ("l", 980, 2500, 4),
                      ("g", 1300, 6000, 2), ("l", 1600, 4000, 6), ("g", 1850, 3500, 4)], 1),
    "synthB": (1500, [("l", 150, 9000, 3), ("g", 400, 2500, 5), ("g", 650, 7000, 2.5), ("l", 900, 3000, 2),
                      ("g", 1150, 4500, 8)], 2),
}
for tag, (n, peaks, seed) in spectra.items():
    y = synthetic(n, peaks, seed)
    out.vector(tag, y)
    out.vector(tag + "_true", [p[1] for p in peaks])
    out.vector(tag + "_scipy", signal.find_peaks_cwt(y, np.arange(1, 30)))
out.close()
