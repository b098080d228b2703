#!/usr/bin/python3
"""Peer figure of BM_ServiceMixtureMatch: scipy.optimize.nnls alone on the full matrix of the
feature database (one column per substance, its features interpolated onto x), in ms per solve.
Arguments: the feature database, the x file, the y file (one value a line)."""
import os
import sys
import timeit

import numpy as np
from scipy.optimize import nnls

# The source tree stays as it is: no compiled copies beside the module.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'identification'))
from feature_matrix import feature_matrix  # noqa: E402

_, A = feature_matrix(sys.argv[1], np.loadtxt(sys.argv[2]))
y = np.loadtxt(sys.argv[3])
runs = 50
t = min(timeit.repeat(lambda: nnls(A, y), number=runs, repeat=5)) / runs
print('%.4f' % (t * 1e3))
