#!/usr/bin/python3
"""The reference peer of the library synchronisation benchmark: the same
sequential downloads (urllib) and inserts (sqlite3, batches of 10) against the
same fake server, with the arrays stored big-endian. Prints the seconds taken.

Usage: library_sync_peer.py <host:port> <speclib.db>
"""
import json
import sqlite3
import struct
import sys
import time
import urllib.parse
import urllib.request

server, path = sys.argv[1], sys.argv[2]
ARRAYS = [("orgwavelength", "wavelength", "d"), ("orgintensity", "intensity", "d"), ("prewavelength", "ramanshift", "d"),
          ("preintensity", "ramanspec", "d"), ("peakshift", "peakshift", "d"), ("peakrshitidx", "peakindex", "i"),
          ("peakintensity", "peakintensity", "d")]
FIELDS = [("uuid", "uuid"), ("name", "name"), ("cateid", "cateid"), ("catename", "catename"),
          ("laserlength", "incident_wavelength"), ("devicename", "model"), ("serrialnumber", "serialnumber"),
          ("laserlevel", "laserpower"), ("intgrtime", "integrationtime"), ("orglength", "pixelnumber"),
          ("prelength", "ramanlength"), ("purity", "purity"), ("weight", "weight"), ("formula", "formula"),
          ("createdate", "createdate"), ("modifydate", "modifydate"), ("remark", "remark")]


def post(p, form):
    data = urllib.parse.urlencode(form).encode()
    with urllib.request.urlopen("http://%s%s" % (server, p), data=data, timeout=300) as reply:
        return json.loads(reply.read().decode("utf-8"))


start = time.monotonic()
ids = [entry["id"] for entry in post("/api/getspectralist", {"model": "m", "serialnumber": "s"})["data"]]
db = sqlite3.connect(path)
columns = [c for c, _ in FIELDS] + [c for c, _, _ in ARRAYS]
statement = "INSERT INTO spectra (%s) VALUES (%s)" % (", ".join(columns), ", ".join("?" * len(columns)))
batch = []
for n, i in enumerate(ids):
    d = post("/api/spectrasync", {"model": "m", "serialnumber": "s", "username": "u", "id": i})["data"]
    row = [d.get(k) for _, k in FIELDS]
    row += [struct.pack(">%d%s" % (len(d[k]), code), *d[k]) for _, k, code in ARRAYS]
    batch.append(row)
    if n % 10 == 0:
        db.executemany(statement, batch)
        db.commit()
        batch = []
if batch:
    db.executemany(statement, batch)
    db.commit()
db.close()
print("%.3f" % (time.monotonic() - start))
