"""Writes reference entries in the format read by ReferenceFixture: "name v0 v1 ..."."""
import numpy as np


class FixtureWriter:
    def __init__(self, path, source):
        self.file = open(path, "w", encoding="utf-8", newline="\n")
        self.file.write("# Written by %s with numpy %s; do not edit by hand.\n" % (source, np.__version__))

    def vector(self, name, values):
        values = np.asarray(values, dtype=float).ravel()
        self.file.write(name + "".join(" " + repr(float(v)) for v in values) + "\n")

    def matrix(self, name, m):
        m = np.atleast_2d(np.asarray(m, dtype=float))
        self.vector(name, np.concatenate([[m.shape[0], m.shape[1]], m.ravel(order="C")]))

    def close(self):
        self.file.close()
