#!/usr/bin/python3
"""The analysis service of TarvexPlus.

The workbench starts this program from its PyService folder and asks it, over TCP on
127.0.0.1, for what it does not compute itself. One request per connection: the command
keyword, its fields, each followed by ",", then "over"; no newline, no length prefix. The
whole reply is written at once and the connection closed:

  mixtureMatch,<laser level>,<integration ms>,<n>,x0,...,x(n-1),y0,...,y(n-1),over
      -> "name,fraction,name,fraction," (fractions sum to 1, largest first; "," for none)
  plasticNIR,<n>,y0,...,y(n-1),over
      -> the class name of the near-infrared library that the spectrum belongs to
  mixtureClassfication,<n>,x0,...,x(n-1),y0,...,y(n-1),over
      -> "id,id," of the substances whose every feature the spectrum holds ("," for none)

"500" answers every request that cannot be served (malformed, too large, nothing to train
on); a request not complete within the request bound is dropped without a reply.

Paths and the port come from the environment the workbench starts it with:
TARVEX_FEATURE_DB (the mixture feature database, created with its three tables when
absent), TARVEX_NIR_LIBRARY (the near-infrared library), TARVEX_ANALYSIS_PORT (12345 when
absent; "0" takes a free port). The line "analysis service listening on port <n>" says where it
listens: each program of the workbench starts its own service on a free port and learns it from
that line, so programs of several users, or several programs of one user, each have theirs.

The workbench hands the service it starts a secret in
TARVEX_ANALYSIS_SECRET, and each connection then opens with a handshake before the request:

  hello,<client nonce>,over
      -> "<HMAC-SHA256(secret, 'service,' + client nonce)>,<service nonce>,\n"
  <HMAC-SHA256(secret, 'client,' + service nonce)>,<the request as above>

so that neither side talks to another user's program on the port. Without a secret the
service takes plain requests. A port held by another program ends the service with exit
code 3 and a line saying so.
"""

import errno
import hashlib
import hmac
import math
import os
import secrets

# One request at a time of a few thousand points: BLAS threads would only contend with the
# workbench for the processor (a 2,048 x 50 product takes longer on many threads than on one).
for _threads in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(_threads, "1")
import re
import socket
import socketserver
import sqlite3
import sys
import threading
import time

DEFAULT_PORT = 12345
TERMINATOR = b"over"
# A 2,048-point mixture request is about 30 kB; the largest spectra of the workbench are a
# few hundred thousand points.
MAX_REQUEST_BYTES = 16 * 1024 * 1024
MAX_POINTS = 1 << 20
DEFAULT_REQUEST_WAIT_MS = 10000
FAILURE = b"500"
EMPTY_ANSWER = b","
# A share below this is rounding of the fit, not a substance present.
SMALLEST_FRACTION = 1e-6

PORT_IN_USE_EXIT_CODE = 3
SECRET_VARIABLE = "TARVEX_ANALYSIS_SECRET"
_NONCE = re.compile(rb"[0-9a-f]{32}")

# Features at least this alike (correlation of the spectrum's stretch with the stored
# intensities) count as held by the spectrum.
HELD_FEATURE_CORRELATION = 0.9

FEATURE_TABLES = (
    "CREATE TABLE substance (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)",
    "CREATE TABLE feature (id INTEGER PRIMARY KEY AUTOINCREMENT, laserLevel INTEGER, laserWave INTEGER,"
    " intgrTime INTEGER, featureStart REAL, featureEnd REAL, featureData BLOB, info TEXT)",
    "CREATE TABLE featureCombination (id INTEGER PRIMARY KEY AUTOINCREMENT, substanceId INTEGER,"
    " featureId INTEGER)",
)

_INTEGER = re.compile(rb"-?[0-9]{1,10}")
# Numbers as the workbench writes them (C locale, 'g' format): no blanks, no nan, no inf.
_NUMBERS = re.compile(rb"(?:-?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]{1,3})?,)*")


class RequestError(ValueError):
    """A request that does not have the form of one of the three commands."""


class Request:
    def __init__(self, command, laser_level=0, integration_ms=0, x=None, y=None):
        self.command = command
        self.laser_level = laser_level
        self.integration_ms = integration_ms
        self.x = x if x is not None else []
        self.y = y if y is not None else []


def feature_database_path():
    return os.environ.get("TARVEX_FEATURE_DB") or os.path.join("db", "speclib-feature-mix.db")


def nir_library_path():
    return os.environ.get("TARVEX_NIR_LIBRARY") or os.path.join("..", "speclibNIR.db")


def listen_port():
    text = os.environ.get("TARVEX_ANALYSIS_PORT", "")
    if text.isdigit() and 0 <= int(text) < 65536:
        return int(text)
    return DEFAULT_PORT


def take_secret():
    """The secret the workbench handed over, removed from the environment; b"" for none."""
    return os.environ.pop(SECRET_VARIABLE, "").encode("ascii", "replace")


def proof(secret, role, nonce):
    return hmac.new(secret, role + b"," + nonce, hashlib.sha256).hexdigest().encode("ascii")


def greeting(secret, data):
    """(the greeting line, the service nonce) for a hello request; None for anything else."""
    if not (data.startswith(b"hello,") and data.endswith(b",over")):
        return None
    nonce = data[len(b"hello,"):-len(b",over")]
    if not _NONCE.fullmatch(nonce):
        return None
    ours = secrets.token_hex(16).encode("ascii")
    return proof(secret, b"service", nonce) + b"," + ours + b",\n", ours


def strip_client_proof(secret, service_nonce, data):
    """The request after the workbench's proof; None when the proof is wrong."""
    comma = data.find(b",")
    if comma < 0 or not hmac.compare_digest(data[:comma], proof(secret, b"client", service_nonce)):
        return None
    return data[comma + 1:]


def request_wait_seconds():
    text = os.environ.get("TARVEX_ANALYSIS_REQUEST_MS", "")
    ms = int(text) if text.isdigit() and int(text) > 0 else DEFAULT_REQUEST_WAIT_MS
    return ms / 1000.0


# ---- request parsing ---------------------------------------------------------------------

def request_end(buffer, searched_from=0):
    """Index just past the terminator in buffer, or -1 while the request is incomplete."""
    at = buffer.find(TERMINATOR, max(0, searched_from - len(TERMINATOR) + 1))
    return -1 if at < 0 else at + len(TERMINATOR)


def _integer(field, what):
    if not _INTEGER.fullmatch(field):
        raise RequestError("%s is no integer" % what)
    return int(field)


def _numbers(fields, what):
    if not fields:
        return []
    joined = b",".join(fields) + b","
    if not _NUMBERS.fullmatch(joined):
        raise RequestError("%s holds a field that is no number" % what)
    values = [float(f) for f in fields]
    if not all(math.isfinite(v) for v in values):
        raise RequestError("%s holds a number out of range" % what)
    return values


def _count(field):
    n = _integer(field, "the point count")
    if n < 1 or n > MAX_POINTS:
        raise RequestError("point count %d out of range" % n)
    return n


def parse_request(data):
    """The request in data, which ends at its terminator (bytes up to and including "over")."""
    if not isinstance(data, (bytes, bytearray)):
        raise RequestError("no bytes")
    data = bytes(data)
    if not data.endswith(b"," + TERMINATOR):
        raise RequestError("the request does not end in ',over'")
    fields = data[: -len(TERMINATOR) - 1].split(b",")
    command = fields[0]
    if command == b"mixtureMatch":
        if len(fields) < 4:
            raise RequestError("mixtureMatch without its counts")
        laser = _integer(fields[1], "the laser level")
        integration = _integer(fields[2], "the integration time")
        n = _count(fields[3])
        values = fields[4:]
        if len(values) != 2 * n:
            raise RequestError("mixtureMatch: %d values for %d points" % (len(values), n))
        return Request("mixtureMatch", laser, integration, _numbers(values[:n], "x"), _numbers(values[n:], "y"))
    if command == b"plasticNIR":
        if len(fields) < 2:
            raise RequestError("plasticNIR without its count")
        n = _count(fields[1])
        values = fields[2:]
        if len(values) != n:
            raise RequestError("plasticNIR: %d values for %d points" % (len(values), n))
        return Request("plasticNIR", y=_numbers(values, "y"))
    if command == b"mixtureClassfication":
        if len(fields) < 2:
            raise RequestError("mixtureClassfication without its count")
        n = _count(fields[1])
        values = fields[2:]
        if len(values) != 2 * n:
            raise RequestError("mixtureClassfication: %d values for %d points" % (len(values), n))
        return Request("mixtureClassfication", x=_numbers(values[:n], "x"), y=_numbers(values[n:], "y"))
    raise RequestError("unknown command")


def format_number(value):
    return ("%.6g" % value).encode("ascii")


def reply_name(name):
    # A comma would split the name in the reply; the full-width one reads the same.
    return name.replace(",", "\uff0c").encode("utf-8")


# ---- the databases -----------------------------------------------------------------------

def ensure_feature_database(path):
    """Creates the mixture feature database with its three empty tables when it is absent."""
    if os.path.exists(path):
        return
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    # Built aside and renamed: the workbench never sees a file without its tables.
    partial = path + ".creating"
    if os.path.exists(partial):
        os.remove(partial)
    db = sqlite3.connect(partial)
    try:
        for statement in FEATURE_TABLES:
            db.execute(statement)
        db.commit()
    finally:
        db.close()
    os.replace(partial, path)


def _file_stamp(path):
    try:
        s = os.stat(path)
    except OSError:
        return None
    return (s.st_mtime_ns, s.st_size, s.st_ino)


def _read_only(path):
    return sqlite3.connect("file:%s?mode=ro" % path.replace("?", "%3f").replace("#", "%23"), uri=True)


class FeatureSubstance:
    def __init__(self, substance_id, name):
        self.id = substance_id
        self.name = name
        # (start shift, end shift, intensities, their shifts), numpy arrays
        self.features = []


def read_substances(path, np):
    """The substances of the feature database with their features, in id order."""
    db = _read_only(path)
    try:
        rows = db.execute(
            "SELECT s.id, s.name, f.featureStart, f.featureEnd, f.featureData FROM substance s"
            " JOIN featureCombination c ON c.substanceId = s.id JOIN feature f ON f.id = c.featureId"
            " ORDER BY s.id, f.id").fetchall()
    finally:
        db.close()
    substances = {}
    for sid, name, start, end, blob in rows:
        entry = substances.setdefault(sid, FeatureSubstance(sid, name if isinstance(name, str) else ""))
        if not isinstance(blob, bytes) or not blob or len(blob) % 8:
            continue
        try:
            start, end = float(start), float(end)
        except (TypeError, ValueError):
            continue
        data = np.frombuffer(blob, dtype=">f8").astype(np.float64)
        if not (end > start) or not np.all(np.isfinite(data)):
            continue
        entry.features.append((start, end, data, feature_axis(np, start, end, data.size)))
    return [substances[k] for k in sorted(substances)]


def feature_axis(np, start, end, count):
    """The shifts of a stored feature's samples: count points from start, range / count apart."""
    return start + np.arange(count, dtype=np.float64) * ((end - start) / count)


def read_nir_library(path, np):
    """(names, spectra by length) of the near-infrared library's records."""
    db = _read_only(path)
    try:
        rows = db.execute("SELECT name, prelength, preintensity FROM spectra ORDER BY id").fetchall()
    finally:
        db.close()
    out = []
    for name, length, blob in rows:
        if not isinstance(name, str) or not name or not isinstance(blob, bytes):
            continue
        if not isinstance(length, int) or length < 1 or len(blob) != 8 * length:
            continue
        data = np.frombuffer(blob, dtype=">f8").astype(np.float64)
        if np.all(np.isfinite(data)):
            out.append((name, data))
    return out


# ---- the computations --------------------------------------------------------------------

class Analyses:
    """The three answers, over caches that follow the files they were read from."""

    def __init__(self, feature_db, nir_library):
        import numpy
        from scipy.linalg import qr
        from scipy.optimize import nnls
        from sklearn.svm import SVC
        self.np = numpy
        self.qr = qr
        self.nnls = nnls
        self.svc = SVC
        self.feature_db = feature_db
        self.nir_library = nir_library
        self._substances = (None, [])
        self._matrix = (None, None)
        self._models = (None, {})

    def substances(self):
        stamp = _file_stamp(self.feature_db)
        if stamp is None:
            raise OSError("no mixture feature database at %s" % self.feature_db)
        if self._substances[0] != stamp:
            self._substances = (stamp, read_substances(self.feature_db, self.np))
            self._matrix = (None, None)
        return self._substances[1]

    def feature_matrix(self, x):
        """(substances, Q, R) of the matrix with one column per substance over the spectrum's
        shifts x (its features, zero elsewhere); Q and R None when no feature lies on x."""
        np = self.np
        substances = self.substances()
        key = (self._substances[0], x.tobytes())
        if self._matrix[0] == key:
            return self._matrix[1]
        features = [(j, f) for j, sub in enumerate(substances) for f in sub.features]
        a = np.zeros((x.size, len(substances)))
        # On an ascending axis (as spectrometers give it) a feature's stretch is one slice. A
        # feature's samples stop before its end shift (the end is the next axis point).
        if x.size < 2 or bool(np.all(x[1:] > x[:-1])):
            starts = np.searchsorted(x, [f[0] for _, f in features], "left")
            ends = np.searchsorted(x, [f[1] for _, f in features], "left")
            for (j, (_, _, data, axis)), lo, hi in zip(features, starts, ends):
                if hi > lo:
                    a[lo:hi, j] += np.interp(x[lo:hi], axis, data)
        else:
            for j, (start, end, data, axis) in features:
                inside = (x >= start) & (x < end)
                if inside.any():
                    a[inside, j] += np.interp(x[inside], axis, data)
        used = np.any(a != 0, axis=0)
        kept = [sub for sub, u in zip(substances, used) if u]
        columns = a[:, used] if kept else None
        if columns is None:
            matrix = (kept, None, None)
        else:
            # min |A w - y| over w >= 0 is min |R w - Q'y| with A = QR: the fit is made on the
            # k x k triangle instead of the spectrum's length of rows.
            q, r = self.qr(columns, mode="economic", check_finite=False)
            matrix = (kept, q, r)
        self._matrix = (key, matrix)
        return matrix

    def mixture_match(self, request):
        np = self.np
        x = np.asarray(request.x, dtype=np.float64)
        y = np.asarray(request.y, dtype=np.float64)
        substances, q, r = self.feature_matrix(x)
        if q is None:
            return EMPTY_ANSWER
        weights, _ = self.nnls(r, q.T @ y)
        total = float(weights.sum())
        if not (total > 0) or not math.isfinite(total):
            return EMPTY_ANSWER
        shares = weights / total
        order = sorted((i for i in range(shares.size) if shares[i] >= SMALLEST_FRACTION), key=lambda i: -shares[i])
        parts = [reply_name(substances[i].name) + b"," + format_number(shares[i]) + b"," for i in order]
        return b"".join(parts) or EMPTY_ANSWER

    def mixture_classification(self, request):
        np = self.np
        x = np.asarray(request.x, dtype=np.float64)
        y = np.asarray(request.y, dtype=np.float64)
        order = np.argsort(x, kind="stable")
        xs, ys = x[order], y[order]
        held = []
        for s in self.substances():
            if s.features and all(self._holds(xs, ys, f) for f in s.features):
                held.append(s.id)
        return b"".join(b"%d," % i for i in held) or EMPTY_ANSWER

    def _holds(self, xs, ys, feature):
        np = self.np
        start, end, data, axis = feature
        if start < xs[0] or end > xs[-1] or data.size < 2:
            return False
        stretch = np.interp(axis, xs, ys)
        a = stretch - stretch.mean()
        b = data - data.mean()
        norm = math.sqrt(float(a @ a) * float(b @ b))
        return norm > 0 and float(a @ b) / norm > HELD_FEATURE_CORRELATION

    def nir_model(self, length):
        np = self.np
        stamp = _file_stamp(self.nir_library)
        if stamp is None:
            return None
        if self._models[0] != stamp:
            self._models = (stamp, {})
        models = self._models[1]
        if length not in models:
            spectra, names = [], []
            for name, data in read_nir_library(self.nir_library, np):
                norm = float(np.linalg.norm(data))
                if data.size == length and norm > 0:
                    spectra.append(data / norm)
                    names.append(name)
            model = None
            if len(set(names)) >= 2:
                model = self.svc()
                model.fit(np.vstack(spectra), names)
            models[length] = model
        return models[length]

    def plastic_nir(self, request):
        np = self.np
        y = np.asarray(request.y, dtype=np.float64)
        norm = float(np.linalg.norm(y))
        model = self.nir_model(y.size)
        if model is None or not norm > 0:
            return FAILURE
        return str(model.predict((y / norm).reshape(1, -1))[0]).encode("utf-8") or FAILURE

    def answer(self, request):
        if request.command == "mixtureMatch":
            return self.mixture_match(request)
        if request.command == "plasticNIR":
            return self.plastic_nir(request)
        return self.mixture_classification(request)


# ---- the server --------------------------------------------------------------------------

def log(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def read_request(connection, wait_seconds):
    """The bytes of one request up to its terminator; None when it does not come in time or
    the peer closes first; b"" when it grows past the cap."""
    deadline = time.monotonic() + wait_seconds
    buffer = bytearray()
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        connection.settimeout(left)
        try:
            chunk = connection.recv(65536)
        except (socket.timeout, OSError):
            return None
        if not chunk:
            return None
        searched = len(buffer)
        buffer += chunk
        end = request_end(buffer, searched)
        if end >= 0:
            return bytes(buffer[:end])
        if len(buffer) > MAX_REQUEST_BYTES:
            return b""


class ServiceHandler(socketserver.BaseRequestHandler):
    def handle(self):
        data = read_request(self.request, self.server.wait_seconds)
        if data is None:
            return
        if self.server.secret:
            data = self.handshake(data)
            if data is None:
                return
        reply = FAILURE
        if data:
            try:
                request = parse_request(data)
                with self.server.lock:
                    reply = self.server.analyses.answer(request)
            except RequestError as e:
                log("request refused: %s" % e)
            except Exception as e:  # a failure of one request never ends the service
                log("request failed: %s: %s" % (type(e).__name__, e))
        else:
            log("request larger than %d bytes refused" % MAX_REQUEST_BYTES)
        try:
            self.request.settimeout(self.server.wait_seconds)
            self.request.sendall(reply)
            self.request.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def handshake(self, data):
        """The request that follows a good handshake; None (nothing answered) otherwise."""
        greeted = greeting(self.server.secret, data)
        if greeted is None:
            log("connection without the workbench's hello refused")
            return None
        line, service_nonce = greeted
        try:
            self.request.settimeout(self.server.wait_seconds)
            self.request.sendall(line)
        except OSError:
            return None
        data = read_request(self.request, self.server.wait_seconds)
        if data is None:
            return None
        request = strip_client_proof(self.server.secret, service_nonce, data)
        if request is None:
            log("connection with a wrong proof refused")
        return request


class Service(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


def main():
    secret = take_secret()
    ensure_feature_database(feature_database_path())
    # Listening comes first: a request made while the numeric modules load waits in the
    # backlog instead of being refused.
    try:
        server = Service(("127.0.0.1", listen_port()), ServiceHandler, bind_and_activate=True)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            sys.stderr.write("analysis service: port %d is in use by another program\n" % listen_port())
            sys.stderr.flush()
            sys.exit(PORT_IN_USE_EXIT_CODE)
        raise
    server.secret = secret
    server.lock = threading.Lock()
    server.wait_seconds = request_wait_seconds()
    server.analyses = Analyses(feature_database_path(), nir_library_path())
    log("analysis service listening on port %d" % server.server_address[1])
    try:
        server.serve_forever()
    finally:
        server.server_close()


if __name__ == "__main__":
    try:
        main()
    except OSError as e:
        sys.stderr.write("analysis service: %s\n" % e)
        sys.exit(2)
