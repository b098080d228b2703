# Writes a random stray-light matrix as sl_map.csv, a frame, and the corrected
# frame numpy computes: floor(f - M.T @ f + 0.5). Matrix cells are multiples of
# 1/1024 and frame values whole counts, so every product and sum is exact and
# the result does not depend on the order of summation.
import sys
import numpy as np

folder, n, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rng = np.random.default_rng(seed)
M = rng.integers(-64, 64, size=(n, n)) / 1024.0
f = rng.integers(0, 65536, size=n).astype(float)
expected = np.floor(f - M.T @ f + 0.5)
with open(folder + "/sl_map.csv", "w") as out:
    for row in M:
        out.write(",".join(repr(float(v)) for v in row) + "\n")
print(" ".join(repr(float(v)) for v in f))
print(" ".join(repr(float(v)) for v in expected))
