#!/usr/bin/python3
"""Peer figure of BM_ServiceMixtureMatch: scipy.optimize.nnls alone on the full matrix of the
feature database (one column per substance, its features interpolated onto x), in ms per solve.
Arguments: the feature database, the x file, the y file (one value a line)."""
import sqlite3
import sys
import timeit

import numpy as np
from scipy.optimize import nnls

db = sqlite3.connect(sys.argv[1])
x = np.loadtxt(sys.argv[2])
y = np.loadtxt(sys.argv[3])
cols = []
for (sid,) in db.execute('SELECT id FROM substance ORDER BY id'):
    col = np.zeros(x.size)
    for start, end, blob in db.execute('SELECT f.featureStart, f.featureEnd, f.featureData FROM feature f '
                                       'JOIN featureCombination c ON c.featureId = f.id WHERE c.substanceId = ?', (sid,)):
        data = np.frombuffer(blob, dtype='>f8')
        axis = start + np.arange(data.size) * (end - start) / data.size
        m = (x >= start) & (x < end)
        col[m] += np.interp(x[m], axis, data)
    cols.append(col)
A = np.column_stack(cols)
runs = 50
t = min(timeit.repeat(lambda: nnls(A, y), number=runs, repeat=5)) / runs
print('%.4f' % (t * 1e3))
