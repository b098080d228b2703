#!/usr/bin/python3
"""Peer figures for BM_NnlsSolve: scipy.optimize.nnls on the same kind of
problem (1,801 rows, entries in [0, 1), b = A·x + noise with negative x)."""
import timeit

import numpy as np
from scipy.optimize import nnls

rng = np.random.default_rng(1)
for n in (20, 200):
    A = rng.random((1801, n))
    x = rng.random(n) * 2.0 - 0.6
    b = A @ x + (rng.random(1801) - 0.5) * 0.1
    runs = 20 if n == 20 else 3
    t = min(timeit.repeat(lambda: nnls(A, b, maxiter=100 * n), number=runs, repeat=3)) / runs
    print(f"scipy.optimize.nnls 1801 x {n}: {t * 1e3:.3f} ms")
