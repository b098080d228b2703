#!/usr/bin/python3
"""The airPLS fit of the quality grade, solved with scipy's sparse solver, for comparison with
BM_HubQualityGrade: lambda 1e6, second differences, edge share 0.1, edge weight 0.05, at most
8 weighted fits, the same frame as the benchmark."""
import math
import timeit

import numpy as np
from scipy import sparse
from scipy.sparse.linalg import spsolve


def frame(n, phase=0.0):
    i = np.arange(n)
    return (2000.0 + 30000.0 * np.exp(-0.5 * ((i - n // 2) / 8.0) ** 2) + 300.0 * np.sin(i * 1.7 + phase)
            + 500.0 * phase)


def airpls(y, lam=1e6, r=0.1, edge=0.05):
    n = len(y)
    D = sparse.diags([1, -2, 1], [0, 1, 2], shape=(n - 2, n))
    H = lam * (D.T @ D)
    w = np.ones(n)
    lo = math.ceil(n * r)
    hi = math.floor(n - n * r) - 1
    z = y
    for k in range(8):
        W = sparse.diags(w, 0)
        z = spsolve((W + H).tocsc(), w * y)
        d = y - z
        dssn = abs(d[d < 0].sum())
        if 0.001 * abs(y).sum() > dssn:
            break
        w[d > 0] = 0
        w[:lo] = edge
        w[hi:] = edge
        w[d < 0] = (k + 1) * np.exp(np.abs(d[d < 0]) / dssn)
    return y - z


for n in (2048, 4096):
    y = frame(n)
    reps = 20
    t = timeit.timeit(lambda: airpls(y), number=reps) / reps
    print(f"airPLS scipy spsolve n={n}: {t * 1e3:.3f} ms")
