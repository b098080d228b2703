"""Reference values for the Whittaker smoother and the airPLS and psalsa baselines.

A plain numpy/scipy transcription of the rules, with scipy's sparse direct solver
(SuperLU) in place of the program's LDLᵀ factorisation. Run with /usr/bin/python3 from
this folder; writes baselines.txt beside it.
"""
import os
import numpy as np
from scipy import sparse
from scipy.sparse.linalg import spsolve
from fixture_writer import FixtureWriter

here = os.path.dirname(os.path.abspath(__file__))
out = FixtureWriter(os.path.join(here, "baselines.txt"), "baselines_reference.py")
rng = np.random.default_rng(5801)


def raman_like(n):
    """Sloped, curved fluorescence background with Lorentzian bands and noise."""
    x = np.linspace(0.0, 1.0, n)
    background = 3000 + 2500 * x - 1800 * x ** 2 + 1500 * np.exp(-((x - 0.35) / 0.3) ** 2)
    peaks = np.zeros(n)
    for centre, height, width in [(0.12, 4000, 0.004), (0.3, 9000, 0.006), (0.47, 2500, 0.01),
                                  (0.61, 12000, 0.003), (0.78, 5000, 0.008), (0.9, 3000, 0.005)]:
        peaks += height / (1 + ((x - centre) / width) ** 2)
    return background + peaks + rng.normal(scale=40.0, size=n)


def difference_operator(n, order):
    return sparse.csc_matrix(np.diff(np.eye(n), order, axis=0))


def whittaker(y, lam, order):
    n = len(y)
    d = difference_operator(n, order)
    a = sparse.eye(n, format="csc") + lam * (d.T @ d)
    return spsolve(a.tocsc(), y)


def airpls(y, lam, order, r, w):
    n = len(y)
    weights = np.ones(n)
    edges = np.concatenate([np.arange(0, int(np.ceil(n * r))), np.arange(int(np.floor(n - n * r)) - 1, n)])
    d_op = difference_operator(n, order)
    for k in range(8):
        a = sparse.diags(weights, format="csc") + lam * (d_op.T @ d_op)
        z = spsolve(a.tocsc(), weights * y)
        d = y - z
        dssn = abs(d[d < 0].sum())
        if 0.001 * np.abs(y).sum() > dssn:
            break
        neg = d < 0
        weights[d > 0] = 0
        weights[edges] = w
        weights[neg] = (k + 1) * np.exp(np.abs(d[neg]) / dssn)
    return y - z


def psalsa(y, lam, p):
    n = len(y)
    d2 = sparse.csc_matrix(np.diff(np.eye(n), 2))  # n x (n-2): columns 1, -2, 1
    penalty = lam * (d2 @ d2.T)
    k = (y.max() - y.min()) * 0.125
    w = np.ones(n)
    for _ in range(6):
        z = spsolve((sparse.diags(w, format="csc") + penalty).tocsc(), w * y)
        w = np.where(y > z, p * np.exp(-(y - z) / k), np.where(y < z, 1 - p, 0.0))
    return y - z


y600 = raman_like(600)
out.vector("y600", y600)
for lam in (20, 500, 1e4, 1e5):
    for order in (1, 2, 3):
        out.vector("whittaker_600_%g_%d" % (lam, order), whittaker(y600, lam, order))

y2048 = raman_like(2048)
out.vector("y2048", y2048)
out.vector("whittaker_2048_20_2", whittaker(y2048, 20, 2))
out.vector("airpls_2048_1e5_2", airpls(y2048, 1e5, 2, 0.1, 0.05))
out.vector("airpls_600_1000_1", airpls(y600, 1e3, 1, 0.1, 0.05))
out.vector("airpls_600_1e5_3", airpls(y600, 1e5, 3, 0.2, 0.5))
out.vector("psalsa_2048_6e5", psalsa(y2048, 6e5, 0.01))
out.vector("psalsa_600_1e4", psalsa(y600, 1e4, 0.05))

# A spectrum whose first fit already meets the stop test: a smooth positive curve whose
# negative residuals stay below 0.001·Σ|y|.
smooth = 1000 + 50 * np.sin(np.linspace(0, 3, 300))
out.vector("smooth300", smooth)
out.close()
