"""Reference values for the vector toolbox, from numpy alone.

Run with /usr/bin/python3 from this folder; writes toolbox.txt beside it.
"""
import os
import numpy as np
from fixture_writer import FixtureWriter

here = os.path.dirname(os.path.abspath(__file__))
out = FixtureWriter(os.path.join(here, "toolbox.txt"), "toolbox_reference.py")
rng = np.random.default_rng(20240611)

# Convolution: numpy's 'full', and our "same" as the slice full[o:o+n] with o = (m-1)//2
# (numpy's own 'same' returns max(n, m) values and is not what the toolbox means).
for n, m in [(3, 3), (3, 5), (1, 1), (7, 2), (64, 10), (100, 100), (37, 250), (2048, 290)]:
    x = rng.normal(size=n) * 100
    k = rng.normal(size=m)
    full = np.convolve(x, k, "full")
    o = (m - 1) // 2
    tag = "conv_%d_%d" % (n, m)
    out.vector(tag + "_x", x)
    out.vector(tag + "_k", k)
    out.vector(tag + "_full", full)
    out.vector(tag + "_same", full[o:o + n])

# Running-sum ranges: a plain Python loop of float additions.
for tag, (a, b, s) in {"arange_0_1_01": (0.0, 1.0, 0.1), "arange_5_2_m07": (5.0, 2.0, -0.7),
                       "arange_1_2_03": (1.0, 2.0, 0.3), "arange_0_3_1": (0.0, 3.0, 1.0)}.items():
    v, vals = a, []
    while (v <= b) if s > 0 else (v >= b):
        vals.append(v)
        v += s
    out.vector(tag, vals)

# Gathering with out-of-range modes.
values = rng.normal(size=7)
idx = np.array([-15, -8, -7, -1, 0, 3, 6, 7, 13, 14, 22])
out.vector("take_values", values)
out.vector("take_indices", idx)
out.vector("take_clip", np.take(values, idx, mode="clip"))
out.vector("take_wrap", np.take(values, idx, mode="wrap"))

# Difference operators on the identity, both axes.
for n in (4, 7):
    for d in (1, 2, 3):
        out.matrix("diff_rows_%d_%d" % (n, d), np.diff(np.eye(n), d, axis=0))
        out.matrix("diff_cols_%d_%d" % (n, d), np.diff(np.eye(n), d, axis=1))
# And on a rectangular matrix with scattered entries.
m = np.zeros((6, 5))
m[0, 1], m[2, 1], m[3, 4], m[5, 0], m[4, 2] = 2.0, -1.5, 4.0, 3.0, 0.5
out.matrix("rect", m)
out.matrix("rect_rows_2", np.diff(m, 2, axis=0))
out.matrix("rect_cols_1", np.diff(m, 1, axis=1))
out.close()
