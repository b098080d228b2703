#!/usr/bin/python3
"""An independent reader of written JCAMP-DX and SPC spectra, from the published layouts only
(JCAMP-DX 4.24 labelled data records with AFFN values; the Galactic SPC new 'K' layout).

  reader.py PATH   prints, as JSON, a list of the spectra the file holds: for each its
                   labels / unit codes and its x and y values as numpy reads them

JCAMP-DX: "##LABEL=value" records (blanks around "=" allowed); every ##XYDATA=(X++(Y..Y))
table is read with x = FIRSTX + i * (LASTX - FIRSTX) / (NPOINTS - 1) as the standard
prescribes for even spacing, unless every line holds one value (then the line x is the point's
x); ##XYPOINTS=(XY..XY) pairs as they stand. XFACTOR and YFACTOR scale the values. ##END= closes
a block; "$$" starts a comment.

SPC: 512-byte little-endian main header: ftflgs u8 @0, fversn @1, fexper @2, fexp i8 @3,
fnpts u32 @4, ffirst f64 @8, flast f64 @16, fnsub u32 @24, fxtype u8 @28, fytype u8 @29. With
ftflgs bit 7 (0x80) an x array of fnpts f32 follows the header, else x is evenly spaced from
ffirst to flast. Then fnsub subfiles: a 32-byte header (subexp i8 @1) and fnpts values, f32 when
the exponent is -128 (0x80), else i32 scaled by 2**(exp - 32).
"""
import json
import struct
import sys

import numpy as np


def jcamp(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    blocks, labels, table, rows = [], {}, None, []

    def close():
        nonlocal table, rows
        if table is None:
            return
        xf = float(labels.get("XFACTOR", 1) or 1)
        yf = float(labels.get("YFACTOR", 1) or 1)
        if table == "(XY..XY)":
            vals = np.array([v for r in rows for v in r], dtype=float)
            x, y = vals[0::2] * xf, vals[1::2] * yf
        else:
            y = np.array([v for r in rows for v in r[1:]], dtype=float) * yf
            n = int(labels["NPOINTS"])
            if all(len(r) == 2 for r in rows):
                x = np.array([r[0] for r in rows], dtype=float) * xf
            else:
                x = np.linspace(float(labels["FIRSTX"]), float(labels["LASTX"]), n)
            assert len(y) == n, (len(y), n)
        blocks.append({"labels": dict(labels), "x": x.tolist(), "y": y.tolist()})
        table, rows = None, []

    for line in text.splitlines():
        line = line.split("$$")[0]
        if line.startswith("##"):
            name, _, value = line[2:].partition("=")
            name, value = name.strip().upper(), value.strip()
            if name == "END":
                close()
                labels = {}
                continue
            if table is not None:
                close()
            labels[name] = value
            if name in ("XYDATA", "XYPOINTS"):
                table = value.replace(" ", "")
        elif table is not None and line.strip():
            rows.append([float(v) for v in line.replace(",", " ").split()])
    close()
    return blocks


def spc(path):
    b = open(path, "rb").read()
    flags, version, _, fexp, n = struct.unpack_from("<BBBbI", b, 0)
    first, last = struct.unpack_from("<dd", b, 8)
    nsub, xtype, ytype = struct.unpack_from("<IBB", b, 24)
    assert version == 0x4B, version
    at = 512
    if flags & 0x80:
        x = np.frombuffer(b, dtype="<f4", count=n, offset=at).astype(float)
        at += 4 * n
    else:
        x = np.linspace(first, last, n)
    out = []
    for _ in range(max(nsub, 1)):
        exp = struct.unpack_from("<b", b, at + 1)[0] if nsub > 1 else fexp
        at += 32
        if exp == -128:
            y = np.frombuffer(b, dtype="<f4", count=n, offset=at).astype(float)
        else:
            y = np.frombuffer(b, dtype="<i4", count=n, offset=at).astype(float) * 2.0 ** (exp - 32)
        at += 4 * n
        out.append({"xtype": xtype, "ytype": ytype, "first": first, "last": last, "x": x.tolist(), "y": y.tolist()})
    return out


if __name__ == "__main__":
    p = sys.argv[1]
    print(json.dumps(spc(p) if p.lower().endswith(".spc") else jcamp(p)))
