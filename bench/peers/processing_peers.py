"""The Python side of the side-by-side kernel comparison (scripts/bench-peers.sh).

The peers a user would pick instead of the workbench: numpy's rfft for the Dforg
convolution, scipy for the wavelet peaks, Savitzky-Golay, the natural cubic
spline and NNLS, numpy's loadtxt for reading the data lines of a JCAMP-DX file,
Python's sqlite3 with numpy's byte swap for reading the whole spectral library
(the file the workbench's benchmark made in DIR), and pybaselines for the Whittaker smoother and the airPLS and psalsa baselines.

pybaselines is not packaged in Debian, so this script carries a small
transcription of how it solves these fits, from its published description:
lambda·DᵀD built in lower banded storage for every call, the weights added to its
main diagonal, and scipy.linalg.solveh_banded(lower=True, overwrite_ab=True,
check_finite=False) for every weighted fit. The rules applied between the fits
are the workbench's own (the iteration counts, stop test and weights of its
airPLS and psalsa), so both sides do the same work. `check` compares the
transcription with the reference values of the workbench's tests, and `compare`
compares it, on the timed inputs, with the same rules solved by scipy's sparse
direct solver (the published formulation, (W + lambda·DᵀD) z = W y).

Both sides report the same statistic: the mean time per call over a batch of
about 0.3 s (what Google Benchmark reports), the better of two interleaved runs.
Every peer runs on one BLAS thread, as the workbench's kernels do.

    processing_peers.py inputs DIR     writes the timed inputs into DIR
    processing_peers.py time DIR       prints "row size microseconds" per peer row
    processing_peers.py time-row DIR I prints the line of row I alone
    processing_peers.py count DIR      prints the number of rows
    processing_peers.py compare DIR    prints "row size kind difference verdict" per row, from
                                       the outputs the workbench wrote into DIR
    processing_peers.py check FILE     compares with tests/processing/reference/baselines.txt

TARVEX_BENCH_ROWS, a regular expression, keeps only the rows whose name it matches
(from the start of the name), in every command.
"""
import os
import sys
import time
import warnings

import numpy as np
from scipy import sparse
from scipy.interpolate import CubicSpline
from scipy.linalg import solveh_banded
from scipy.optimize import nnls
from scipy.signal import find_peaks_cwt, savgol_filter
from scipy.sparse.linalg import spsolve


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


class BandedSolve:
    """pybaselines' way: the banded penalty, weights on its diagonal, solveh_banded."""

    def __init__(self, n, order, lam):
        self.penalty = penalty_lower(n, order, lam)

    def __call__(self, weights, rhs):
        ab = self.penalty.copy()
        ab[0] += weights
        return solveh_banded(ab, rhs, lower=True, overwrite_ab=True, check_finite=False)


class SparseSolve:
    """The published formulation solved directly: (W + lam·DᵀD) z = W y with scipy's SuperLU."""

    def __init__(self, n, order, lam):
        d = sparse.csc_matrix(np.diff(np.eye(n), order, axis=0))
        self.penalty = lam * (d.T @ d)

    def __call__(self, weights, rhs):
        return spsolve(sparse.csc_matrix(self.penalty + sparse.diags(weights)), rhs)


def whittaker(y, lam=20.0, order=2, solver=BandedSolve):
    n = len(y)
    return solver(n, order, lam)(np.ones(n), y)


def airpls(y, lam=1e5, order=2, r=0.1, w=0.05, solver=BandedSolve):
    n = len(y)
    solve = solver(n, order, lam)
    weights = np.ones(n)
    edges = np.concatenate([np.arange(0, int(np.ceil(n * r))), np.arange(int(np.floor(n - n * r)) - 1, n)])
    stop = 0.001 * np.abs(y).sum()
    for k in range(8):
        z = solve(weights, weights * y)
        d = y - z
        neg = d < 0
        dssn = abs(d[neg].sum())
        if stop > dssn:
            break
        weights[d > 0] = 0
        weights[edges] = w
        weights[neg] = (k + 1) * np.exp(np.abs(d[neg]) / dssn)
    return y - z


def psalsa(y, lam=6e5, p=0.01, solver=BandedSolve):
    n = len(y)
    solve = solver(n, 2, lam)
    k = (y.max() - y.min()) * 0.125
    w = np.ones(n)
    for _ in range(6):
        z = solve(w, w * y)
        w = np.where(y > z, p * np.exp(-(y - z) / k), np.where(y < z, 1 - p, 0.0))
    return y - z


def workbench_dforg_length(n, folder=None):
    """The transform length the workbench picks for its wrapped convolution, as it wrote it."""
    path = "%s/dforg_length%d.txt" % (folder, n) if folder else ""
    if path and os.path.exists(path):
        return int(open(path).read())
    minimum = max(4799, n + 2399)
    sizes = []
    for odd in (1, 3, 5, 7):  # RealFft::powerOfTwoLength
        size = odd
        while size < minimum:
            size *= 2
        sizes.append(size)
    return min(sizes)


class RfftConvolution:
    """The Dforg filter as numpy users write it: a 4799-tap kernel whose spectrum is kept per size.

    numpy_best: the full linear convolution at the length numpy's FFT does fastest
    (scipy.fft.next_fast_len, the same pocketfft); otherwise at the workbench's
    length, folding the wrapped tail as the workbench does (the same work)."""

    def __init__(self, numpy_best, folder=None):
        from scipy.fft import next_fast_len
        self.folder = folder
        self.next_fast_len = next_fast_len
        self.numpy_best = numpy_best
        self.kernel = None
        self.spectra = {}

    def set_kernel(self, taps):
        self.kernel = taps
        self.spectra = {}

    def size(self, n):
        if self.numpy_best:
            return self.next_fast_len(n + 4799 - 1, real=True)
        return workbench_dforg_length(n, self.folder)

    def __call__(self, y):
        n = len(y)
        size = self.size(n)
        spectrum = self.spectra.get(size)
        if spectrum is None:
            if self.numpy_best:
                spectrum = np.fft.rfft(self.kernel, size)
            else:
                # The kernel rotated so its centre sits at 0: the wanted samples come out in place.
                wrapped = np.zeros(size)
                for j, tap in enumerate(self.kernel):
                    wrapped[(j - 2399) % size] += tap
                spectrum = np.fft.rfft(wrapped)
            self.spectra[size] = spectrum
        full = np.fft.irfft(np.fft.rfft(y, size) * spectrum, size)
        return full[2399:2399 + n] if self.numpy_best else full[:n]


def raman_like(n, rng):
    x = np.linspace(0.0, 1.0, n)
    background = 3000 + 2500 * x - 1800 * x ** 2 + 1500 * np.exp(-((x - 0.35) / 0.3) ** 2)
    peaks = np.zeros(n)
    for centre, height, width in [(0.12, 4000, 0.004), (0.3, 9000, 0.006), (0.47, 2500, 0.01),
                                  (0.61, 12000, 0.003), (0.78, 5000, 0.008), (0.9, 3000, 0.005)]:
        peaks += height / (1 + ((x - centre) / width) ** 2)
    return background + peaks + rng.normal(scale=40.0, size=n)


NNLS_COLUMNS = (20, 200, 500, 1000)
JCAMP_POINTS = 100000
HQI_RECORDS, HQI_POINTS, HQI_SAMPLE_POINTS = 10000, 2048, 1801


def hqi_library():
    """Records on 180, 181, ... (2,048 points), each a few Lorentzians on a sloping
    background with noise that goes negative in places; the sample on 200 ... 2000."""
    rng = np.random.default_rng(10000)
    x = 180.0 + np.arange(HQI_POINTS)
    Y = np.empty((HQI_RECORDS, HQI_POINTS))
    for r in range(HQI_RECORDS):
        centres = rng.uniform(300, 2100, 4)
        widths = rng.uniform(3, 15, 4)
        heights = rng.uniform(500, 20000, 4)
        y = rng.uniform(-50, 300) + rng.uniform(-0.1, 0.1) * (x - 180.0) + rng.normal(scale=40.0, size=HQI_POINTS)
        for c, w, h in zip(centres, widths, heights):
            y += h / (1 + ((x - c) / w) ** 2)
        Y[r] = y
    sx = 200.0 + np.arange(HQI_SAMPLE_POINTS)
    sy = 1000 + 30000 / (1 + ((sx - 1000) / 8) ** 2) + 12000 / (1 + ((sx - 1450) / 6) ** 2)
    sy = sy + rng.normal(scale=40.0, size=HQI_SAMPLE_POINTS)
    return x, Y, sx, sy


class HqiSearch:
    """The HQI search as a numpy user writes it, the library stacked once into one
    array (records × points) on its shared axis. Per search: the records on the
    common integer grid (here a slice; the grid rule averages the first point
    with the starting 0, so the first bin is halved), their non-negative part,
    the products with the sample's, their squares and the score with its rule."""

    def __init__(self, x, Y, sx, sy):
        self.Y = Y
        self.start = int(max(x[0], sx[0]))
        self.bins = int(min(x[-1], sx[-1])) - self.start
        self.offset = self.start - int(x[0])
        s = sy[int(self.start - sx[0]):int(self.start - sx[0]) + self.bins].copy()
        s[0] /= 2
        self.s = np.maximum(s, 0)
        # For the bare product: the library already on the grid, contiguous.
        self.G = np.ascontiguousarray(self.grid())

    def grid(self, Y=None):
        """The library (Y, else its own) on the common grid, its non-negative part."""
        Y = self.Y if Y is None else Y
        G = np.maximum(Y[:, self.offset:self.offset + self.bins], 0)
        G[:, 0] /= 2
        return G

    def __call__(self):
        return self.search(self.Y)

    def search(self, Y):
        """The scores of the library Y (records × points on the shared axis)."""
        G = self.grid(Y)
        sxy = G @ self.s
        syy = np.einsum("ij,ij->i", G, G)
        sxx = self.s @ self.s
        with np.errstate(divide="ignore", invalid="ignore"):
            score = sxy * sxy / (sxx * syy) * 100
        return np.where((syy == 0) | ~np.isfinite(score) | (score > 100), 0.0, score)

    def bare(self):
        return self.G @ self.s


# The first search of a library just read, at the size of a large library: the records the read
# gives, one array each (the 10,000 of the input, each repeated ten times over as records of
# their own), stacked into one array by the search and then searched as HqiSearch does.
HQI_LARGE_RECORDS = 100000


class HqiStackAndSearch:
    """A numpy user's first search of a library just read: the records' intensity arrays (one
    per record, as a read gives them) stacked into one array (records × points), then the
    search of HqiSearch over it. Made on the first call, so the other rows' processes hold no
    100,000 records."""

    def __init__(self, hqi):
        self.hqi, self.rows = hqi, None

    def __call__(self):
        if self.rows is None:
            base = self.hqi.Y
            self.rows = [base[r % len(base)].copy() for r in range(HQI_LARGE_RECORDS)]
        return self.hqi.search(np.stack(self.rows))


def spline_knots(n):
    i = np.arange(n)
    return 200.0 + 0.45 * i + 1e-5 * i * i


def spline_queries():
    return np.linspace(200.0, 1170.0, 5801)


def nnls_problem(n):
    """1,801 rows, entries in [0, 1), b = A·x + noise with some negative x, so constraints bind."""
    rng = np.random.default_rng(n)
    A = rng.random((1801, n))
    x = rng.random(n) * 2.0 - 0.6
    return A, A @ x + (rng.random(1801) - 0.5) * 0.1


def write_jcamp(path, n):
    """A JCAMP-DX file as the workbench writes it: (X++(Y..Y)), one point a line, six digits."""
    x = 100.0 + np.arange(n) * 0.173
    i = np.arange(n)
    y = 20000.0 * np.exp(-((i - n / 2.0) / (n / 20.0)) ** 2) + 300.0 * np.sin(i * 0.01)
    with open(path, "w", newline="") as f:
        f.write("##TITLE = bench\r\n##JCAMP-DX = 4.24\r\n##DATA TYPE = RAMAN SPECTRUM\r\n")
        f.write("##XUNITS = 1/CM\r\n##YUNITS = ABSORBANCE\r\n##XFACTOR = 1.000000\r\n##YFACTOR = 1.000000\r\n")
        f.write("##FIRSTX = %g\r\n##LASTX = %g\r\n##NPOINTS = %d\r\n##XYDATA = (X++(Y..Y))\r\n" % (x[0], x[-1], n))
        f.write("".join("%g %g\r\n" % (a, b) for a, b in zip(x, y)))
        f.write("##END = \r\n")


def read_jcamp_loadtxt(path):
    return np.loadtxt(path, comments="##")


def write_inputs(folder):
    rng = np.random.default_rng(2048)
    for n in (2048, 4096, 5801):
        np.savetxt("%s/y%d.txt" % (folder, n), raman_like(n, rng), fmt="%.17g")
    np.savetxt("%s/x2048.txt" % folder, spline_knots(2048), fmt="%.17g")
    np.savetxt("%s/q5801.txt" % folder, spline_queries(), fmt="%.17g")
    for n in NNLS_COLUMNS:
        A, b = nnls_problem(n)
        A.T.tofile("%s/nnls_A%d.bin" % (folder, n))  # column-major, as Eigen holds it
        b.tofile("%s/nnls_b%d.bin" % (folder, n))
    write_jcamp("%s/spectrum%d.dx" % (folder, JCAMP_POINTS), JCAMP_POINTS)
    x, Y, sx, sy = hqi_library()
    for name, values in (("x", x), ("Y", Y), ("sx", sx), ("sy", sy)):
        values.tofile("%s/hqi_%s.bin" % (folder, name))


def load_inputs(folder):
    inputs = {n: np.loadtxt("%s/y%d.txt" % (folder, n)) for n in (2048, 4096, 5801)}
    inputs["spline"] = (np.loadtxt("%s/x2048.txt" % folder), inputs[2048], np.loadtxt("%s/q5801.txt" % folder))
    for n in NNLS_COLUMNS:
        A = np.fromfile("%s/nnls_A%d.bin" % (folder, n)).reshape(n, 1801).T
        inputs["nnls", n] = (np.ascontiguousarray(A), np.fromfile("%s/nnls_b%d.bin" % (folder, n)))
    inputs["jcamp"] = "%s/spectrum%d.dx" % (folder, JCAMP_POINTS)
    x, Y, sx, sy = (np.fromfile("%s/hqi_%s.bin" % (folder, name)) for name in ("x", "Y", "sx", "sy"))
    inputs["hqi"] = HqiSearch(x, Y.reshape(HQI_RECORDS, HQI_POINTS), sx, sy)
    return inputs


def mean_time(fn, budget=0.3):
    """Google Benchmark's statistic: total time over the calls of a batch of about budget seconds."""
    fn()
    count = 0
    start = time.perf_counter()
    while True:
        fn()
        count += 1
        elapsed = time.perf_counter() - start
        if elapsed >= budget:
            return elapsed / count * 1e6


# What the baseline rows time: no Debian package holds pybaselines, so its solves are transcribed.
TRANSCRIBED_PYBASELINES = "a transcription of pybaselines' banded solve (not the library: Debian has no package of it)"


def rows(folder, inputs):
    """(our benchmark, size, peer label, kind, call) per row."""
    widths = np.arange(1, 30)
    best = RfftConvolution(numpy_best=True)
    same = RfftConvolution(numpy_best=False, folder=folder)
    taps_file = "%s/dforg_taps.bin" % folder
    if os.path.exists(taps_file):
        taps = np.fromfile(taps_file)
    else:  # the workbench has not run yet: a Gaussian of the same length times the same
        j = np.arange(4799) - 2399
        taps = np.exp(-0.5 * (j / 300.0) ** 2)
        taps /= taps.sum()
    best.set_kernel(taps)
    same.set_kernel(taps)
    x, y, q = inputs["spline"]
    table = []
    for n in (2048, 5801):
        table.append(("whittakerSmooth", n, TRANSCRIBED_PYBASELINES, "transcription",
                      lambda v=inputs[n]: whittaker(v)))
    for n in (2048, 5801):
        table.append(("computeAirPlsBaseline", n, TRANSCRIBED_PYBASELINES, "transcription",
                      lambda v=inputs[n]: airpls(v)))
    for n in (2048, 5801):
        table.append(("computePsalsaBaseline", n, TRANSCRIBED_PYBASELINES, "transcription",
                      lambda v=inputs[n]: psalsa(v)))
    for n in (2048, 4096):
        table.append(("DforgCached", n, "numpy rfft, numpy's best length %d" % best.size(n), "real",
                      lambda v=inputs[n]: best(v)))
        table.append(("DforgCached", n, "numpy rfft, our length %d" % same.size(n), "real",
                      lambda v=inputs[n]: same(v)))
    table.append(("findPeaksCwt", 2048, "scipy find_peaks_cwt", "real",
                  lambda v=inputs[2048]: find_peaks_cwt(v, widths)))
    table.append(("savitzkyGolay", 2048, "scipy savgol_filter", "real", lambda v=inputs[2048]: savgol_filter(v, 21, 3)))
    table.append(("cubicSpline", 2048, "scipy CubicSpline (natural)", "real",
                  lambda: CubicSpline(x, y, bc_type="natural")(q)))
    for n in NNLS_COLUMNS:
        A, b = inputs["nnls", n]
        table.append(("nnls", n, "scipy nnls", "real", lambda A=A, b=b: nnls(A, b)[0]))
    table.append(("jcampRead", JCAMP_POINTS, "numpy loadtxt", "real", lambda: read_jcamp_loadtxt(inputs["jcamp"])))
    library = "%s/library%d.db" % (folder, LIBRARY_RECORDS)
    if os.path.exists(library):  # made by the workbench's first run
        table.append(("libraryRead", LIBRARY_RECORDS, "Python sqlite3 + numpy byte swap", "real",
                      LibraryRead(library)))
    hqi = inputs["hqi"]
    for name in ("hqi", "hqiNewLibrary", "hqiOnce"):
        table.append((name, HQI_RECORDS, "numpy, per search from the stacked library", "real", hqi))
    table.append(("hqi", HQI_RECORDS, "numpy bare product, library on the grid (bound)", "real", hqi.bare))
    table.append(("hqiNewLibrary", HQI_LARGE_RECORDS, "numpy, the read records stacked, then the search", "real",
                  HqiStackAndSearch(hqi)))
    for threads in (1, 4):
        table.append(("cnnTrain", threads, "PyTorch CPU, %d thread%s" % (threads, "s" if threads > 1 else ""), "real",
                      TorchClassifier(threads, train=True)))
        table.append(("cnnForward", threads, "PyTorch CPU, %d thread%s" % (threads, "s" if threads > 1 else ""),
                      "real", TorchClassifier(threads, train=False)))
    only = os.environ.get("TARVEX_BENCH_ROWS")
    if only:
        import re
        table = [row for row in table if re.match("(?:%s)$" % only, row[0])]
    return table


class TorchClassifier:
    """The network's classifier (200 classes, batch 8) in PyTorch on the CPU, as
    bench/bench_cnn_torch.py times it too: one SGD step of a batch, or its forward pass.
    Made on the first call, so the other rows' processes never import torch."""

    def __init__(self, threads, train):
        self.threads, self.train, self.step = threads, train, None

    def make(self):
        import torch
        import torch.nn as nn
        torch.set_num_threads(self.threads)
        net = nn.Sequential(
            nn.Conv2d(1, 6, 3, padding=1), nn.ReLU(), nn.MaxPool2d(2, 2, ceil_mode=True),
            nn.Conv2d(6, 12, 3, padding=1), nn.ReLU(), nn.MaxPool2d(2, 2, ceil_mode=True),
            nn.Flatten(), nn.Linear(12 * 451 * 1, 128), nn.ReLU(), nn.Linear(128, 200), nn.Softmax(dim=1))
        x = torch.rand(8, 1, 4, 1801)
        t = torch.zeros(8, 200)
        t[torch.arange(8), torch.arange(8) * 17] = 1
        optimiser = torch.optim.SGD(net.parameters(), lr=0.01)

        def forward():
            with torch.no_grad():
                net(x)

        def train():
            optimiser.zero_grad()
            loss = -(t * torch.log(net(x))).sum(dim=1).mean()
            loss.backward()
            optimiser.step()

        return train if self.train else forward

    def __call__(self):
        if self.step is None:
            self.step = self.make()
        self.step()


LIBRARY_RECORDS = 3000
LIBRARY_SELECT = (
    "SELECT spectra.casno AS casno, spectra.id AS id, spectra.name AS name, category.name AS catename, "
    "spectra.catename AS catename2, category.id AS cateid, spectra.orglength AS orglength, "
    "spectra.prelength AS prelength, spectra.peakshift AS peakshift, spectra.prewavelength AS prewavelength, "
    "spectra.preintensity AS preintensity, spectra.peakrshitidx AS peakrshitidx, "
    "spectra.peakintensity AS peakintensity, spectra.createdate AS createdate, spectra.modifydate AS modifydate, "
    "spectra.orgwavelength AS orgwavelength, spectra.orgintensity AS orgintensity, spectra.uuid AS uuid, "
    "spectra.formula AS formula, spectra.laserlength AS laserlength, spectra.laserlevel AS laserlevel, "
    "spectra.intgrtime AS intgrtime FROM spectra LEFT JOIN category ON spectra.cateid = category.id "
    "ORDER BY spectra.id DESC")
LIBRARY_ARRAYS = {"peakshift": ">f8", "orgwavelength": ">f8", "orgintensity": ">f8", "prewavelength": ">f8",
                  "preintensity": ">f8", "peakrshitidx": ">i4", "peakintensity": ">f8"}


class LibraryRead:
    """The whole library as a Python user reads it: Python's sqlite3 on an open
    connection, a dict per row, each array turned to host order by numpy."""

    def __init__(self, path):
        import sqlite3
        self.connection = sqlite3.connect(path)

    def __call__(self):
        cursor = self.connection.execute(LIBRARY_SELECT)
        names = [d[0] for d in cursor.description]
        rows = []
        for values in cursor:
            row = dict(zip(names, values))
            if not row["catename"]:
                row["catename"] = row["catename2"]
            del row["catename2"]
            for key, stored in LIBRARY_ARRAYS.items():
                blob = row[key]
                row[key] = np.frombuffer(blob, stored).astype(stored.replace(">", "=")) if blob else np.empty(0)
            rows.append(row)
        return rows

    @staticmethod
    def compared(rows):
        return np.concatenate([rows[0]["preintensity"], rows[-1]["prewavelength"]])


def time_peers(folder, only=None):
    """Every row, or only row number `only` (each row in a process of its own, as the script runs them)."""
    inputs = load_inputs(folder)
    for index, (name, n, label, kind, fn) in enumerate(rows(folder, inputs)):
        if only is None or index == only:
            print("%s\t%d\t%s\t%s\t%.3f" % (name, n, label, kind, mean_time(fn)))


def ours(folder, name, n):
    path = "%s/ours-%s-%d.bin" % (folder, name, n)
    return np.fromfile(path) if os.path.exists(path) else None


# The comparisons of the row being compared that failed (a row whose outputs differ fails).
FAILED = []


def difference(a, b, tolerance=1e-6, judged=True):
    """Largest absolute difference, and relative to the peer's largest magnitude; a relative
    difference above tolerance (or no output) fails the row unless not judged."""
    if a is None or len(a) != len(b):
        if judged:
            FAILED.append("no output")
        return "no output"
    d = float(np.max(np.abs(a - b))) if len(a) else 0.0
    relative = d / max(float(np.max(np.abs(b))), 1e-300)
    if judged and not relative <= tolerance:
        FAILED.append("%.3g relative" % relative)
    return "max |diff| %.3g (%.3g relative)" % (d, relative)


# The network is float32 on our side; PyTorch runs the same weights in float64.
CNN_TOLERANCE = 1e-4
# The step itself (weights after less before) is small beside the weights, so the float32
# weights' rounding is a larger share of it.
CNN_STEP_TOLERANCE = 1e-2


def torch_outputs(folder, name, workers):
    """What PyTorch computes with the weights our benchmark saved (the model file as text) on
    the batch it wrote: the class probabilities (cnnForward), or for one SGD step (cnnTrain) its loss,
    the weights before it and the weights it leaves."""
    stem = "%s/%s-%d" % (folder, name, workers)
    if not os.path.exists(stem + ".modelx"):
        return None
    import torch
    import torch.nn.functional as F
    params = model_parameters(stem + ".modelx")
    if name == "cnnTrain":
        for p in params:
            p.requires_grad_(True)
    k1, b1, k2, b2, w1, c1, w2, c2 = params
    x = torch.tensor(np.fromfile(stem + "-input.bin")).reshape(-1, 1, 4, 1801)
    batch = x.shape[0]
    t = torch.tensor(np.fromfile(stem + "-label.bin")).reshape(batch, -1)
    relu = F.relu if name == "cnnForward" else network_relu()
    h = F.max_pool2d(relu(F.conv2d(x, k1, b1, padding=1)), 2, 2, ceil_mode=True)
    h = F.max_pool2d(relu(F.conv2d(h, k2, b2, padding=1)), 2, 2, ceil_mode=True)
    h = relu(F.linear(h.reshape(batch, -1), w1, c1))
    p = torch.softmax(F.linear(h, w2, c2), dim=1)
    if name == "cnnForward":
        return p.numpy().ravel()
    # One step of plain SGD (learning rate 0.01, as the benchmark's network) on the mean loss.
    loss = -(t * torch.log(p)).sum(dim=1).mean()
    loss.backward()
    with torch.no_grad():
        after = [q - 0.01 * q.grad for q in params]
    return float(loss), [q.detach().numpy().ravel() for q in params], [q.numpy().ravel() for q in after]


def network_relu():
    """The network's ReLU: max(0, x) forward, and backward a derivative of 1 where the input was
    positive and 0.01 elsewhere (the network's rule, which keeps a unit that went dark learning);
    PyTorch's own ReLU passes nothing back there."""
    import torch

    class Relu(torch.autograd.Function):
        @staticmethod
        def forward(ctx, x):
            ctx.save_for_backward(x)
            return x.clamp(min=0)

        @staticmethod
        def backward(ctx, grad):
            (x,) = ctx.saved_tensors
            return grad * torch.where(x > 0, torch.ones_like(x), torch.full_like(x, 0.01))

    return Relu.apply


def model_parameters(path):
    """The network's weights and biases in a model file (as text), in PyTorch's layouts, float64."""
    import torch
    params = []
    for t in (line.split() for line in open(path).read().splitlines()):
        if not t:
            continue
        if t[0] == "ConvolutionLayer":
            k, c, kw, kh = (int(v) for v in t[1:5])
            vals = np.array([float(v) for v in t[9:]])
            params.append(torch.tensor(vals[:k * c * kw * kh].reshape(k, c, kh, kw)))
            params.append(torch.tensor(vals[k * c * kw * kh:]))
        elif t[0] == "FullconnectLayer":
            outs = int(t[2])
            vals = np.array([float(v) for v in t[6:]])
            inputs = (len(vals) - outs) // outs
            params.append(torch.tensor(vals[:outs * inputs].reshape(outs, inputs)))
            params.append(torch.tensor(vals[outs * inputs:]))
    return params


def compare(folder):
    inputs = load_inputs(folder)
    hqi = inputs["hqi"]
    for name, n, label, kind, fn in rows(folder, inputs):
        mine = ours(folder, name, n)
        del FAILED[:]
        if name == "findPeaksCwt":
            theirs = np.asarray(fn())
            found = [] if mine is None else mine.astype(int)
            near = sum(1 for p in found if len(theirs) and np.min(np.abs(theirs - p)) <= 2)
            text = "no output" if mine is None else "%d of our %d peaks within 2 samples of scipy's %d" % (
                near, len(found), len(theirs))
            if mine is None or len(found) == 0 or near < len(found):
                FAILED.append("peaks apart")
        elif name == "libraryRead":
            text = difference(mine, LibraryRead.compared(fn()))
        elif name.startswith("cnn"):
            theirs = torch_outputs(folder, name, n)
            if theirs is None:
                FAILED.append("no model")
                text = "no model written"
            elif name == "cnnForward":
                text = "PyTorch (float64) on our saved weights and the same batch, class probabilities of the " \
                       "batch (bound %.0e relative): %s" % (CNN_TOLERANCE, difference(mine, theirs, CNN_TOLERANCE))
            else:
                loss, before, after = theirs
                stem = "%s/%s-%d" % (folder, name, n)
                text = "PyTorch (float64) on our saved weights and the same batch, one SGD step (bound %.0e " \
                       "relative): loss %s" % (CNN_TOLERANCE, difference(mine, np.array([loss]), CNN_TOLERANCE))
                if not os.path.exists(stem + "-after.modelx"):
                    FAILED.append("no weights after the step")
                    text += "; no weights written after the step"
                else:
                    # Every layer's weights after the step, and the step itself (after less before,
                    # against the largest change of the layer), so a wrong gradient shows even
                    # where the step is small beside the weights.
                    ours_after = [q.numpy().ravel() for q in model_parameters(stem + "-after.modelx")]
                    names = ("conv1 kernels", "conv1 bias", "conv2 kernels", "conv2 bias", "fc1 weights",
                             "fc1 bias", "fc2 weights", "fc2 bias")
                    worst_weights = worst_step = 0.0
                    for mine_q, before_q, after_q in zip(ours_after, before, after):
                        if len(mine_q) != len(after_q):
                            FAILED.append("weights of another shape")
                            continue
                        scale = max(float(np.max(np.abs(after_q))), 1e-300)
                        worst_weights = max(worst_weights, float(np.max(np.abs(mine_q - after_q))) / scale)
                        step = after_q - before_q
                        worst_step = max(worst_step, float(np.max(np.abs((mine_q - before_q) - step)))
                                         / max(float(np.max(np.abs(step))), 1e-300))
                    if len(ours_after) != len(names):
                        FAILED.append("another number of layers")
                    if not worst_weights <= CNN_TOLERANCE:
                        FAILED.append("weights %.3g relative" % worst_weights)
                    if not worst_step <= CNN_STEP_TOLERANCE:
                        FAILED.append("step %.3g relative" % worst_step)
                    text += "; the weights after it, all %d layers' weights and biases: %.3g relative (bound %.0e); " \
                            "the step itself (after less before): %.3g relative to each layer's largest change " \
                            "(bound %.0e)" % (len(names), worst_weights, CNN_TOLERANCE, worst_step, CNN_STEP_TOLERANCE)
        elif name.startswith("hqi") and "bare" in label:
            # The bare product's result, turned into scores by the same rule, against ours.
            sxy = fn()
            G, s = hqi.G, hqi.s
            syy = np.einsum("ij,ij->i", G, G)
            with np.errstate(divide="ignore", invalid="ignore"):
                score = sxy * sxy / ((s @ s) * syy) * 100
            score = np.where((syy == 0) | ~np.isfinite(score) | (score > 100), 0.0, score)
            text = "the product's scores (same rule) against ours: %s" % difference(ours(folder, "hqi", n), score)
        elif name.startswith("hqi"):
            theirs = fn()
            text = difference(mine, theirs)
            if mine is not None and len(mine) == len(theirs):
                text += "; %d of %d scores 0 on both sides" % (int(np.sum((mine == 0) & (theirs == 0))), len(theirs))
        elif name == "jcampRead":
            table = fn()
            if mine is None:
                text = "no output"
            else:
                xy = mine.reshape(2, -1)
                text = "y: %s; x: %s (the file's x has six digits)" % (difference(xy[1], table[:, 1]),
                                                                       difference(xy[0], table[:, 0], 5e-6))
        else:
            text = difference(mine, np.asarray(fn()))
        if kind == "transcription":
            published = {"whittakerSmooth": lambda v: whittaker(v, solver=SparseSolve),
                         "computeAirPlsBaseline": lambda v: airpls(v, solver=SparseSolve),
                         "computePsalsaBaseline": lambda v: psalsa(v, solver=SparseSolve)}[name](inputs[n])
            text += "; transcription vs published formulation: %s" % difference(fn(), published, judged=False)
        print("%s\t%d\t%s\t%s\t%s\t%s" % (name, n, label, kind, text, "differ" if FAILED else "agree"))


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
    elif len(sys.argv) == 4 and sys.argv[1] == "time-row":
        time_peers(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) == 3 and sys.argv[1] == "count":
        print(len(rows(sys.argv[2], load_inputs(sys.argv[2]))))
    elif len(sys.argv) == 3 and sys.argv[1] == "compare":
        compare(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "check":
        sys.exit(0 if check(sys.argv[2]) else 1)
    else:
        sys.exit(__doc__)
