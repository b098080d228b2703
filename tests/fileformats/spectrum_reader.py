#!/usr/bin/python3
"""An independent reader of JCAMP-DX and SPC spectra, written from the published descriptions
only: JCAMP-DX 4.24 (McDonald & Wilks, Appl. Spectrosc. 42 (1988) 151) and the Galactic SPC
new 'K' layout. It shares no rule with the program's own readers.

  reader.py PATH   prints, as JSON, a list of the spectra the file holds: for each its
                   labels (or SPC unit codes) and its x and y values

JCAMP-DX, as the standard describes it:
- A file is a sequence of labelled data records "##LABEL= value"; a record runs on over the
  following lines until the next "##". Label names compare without blanks, dashes, slashes
  and underscores, and without case. "$$" starts a comment that runs to the line's end.
- ##END= closes a block; a LINK block holds other blocks, each with its own labels. A label
  of an outer block holds for the inner ones unless they give their own.
- ##XYDATA= (X++(Y..Y)): ordinates at abscissae equally spaced from FIRSTX to LASTX over
  NPOINTS, x_i = FIRSTX + i (LASTX - FIRSTX) / (NPOINTS - 1). Each line opens with the
  abscissa of its first ordinate (divided by XFACTOR): a check only, never the source of x.
  The check must lie within half a step of the computed abscissa. The ordinates may be
  AFFN (blank-separated numbers, which may carry an exponent "E") or ASDF (PAC, SQZ, DIF,
  DUP); in DIF form the last ordinate of a line is repeated at the start of the next as the
  Y check and is counted once. Ordinates are multiplied by YFACTOR.
- (XY..XY) under ##XYPOINTS= (or ##XYDATA= or ##PEAK TABLE=): each abscissa is given with
  its ordinate; pairs are separated by ";" or blanks, the two values of a pair by a comma
  (or blanks). Abscissae are multiplied by XFACTOR, ordinates by YFACTOR.
- NPOINTS, where given, must equal the count of points read.

SPC: 512-byte little-endian main header: ftflgs u8 @0, fversn @1, fexper @2, fexp i8 @3,
fnpts u32 @4, ffirst f64 @8, flast f64 @16, fnsub u32 @24, fxtype u8 @28, fytype u8 @29. With
ftflgs bit 7 (0x80) an x array of fnpts f32 follows the header, else x is evenly spaced from
ffirst to flast. Then fnsub subfiles: a 32-byte header (subexp i8 @1) and fnpts values, f32 when
the exponent is -128 (0x80), else i32 scaled by 2**(exp - 32).
"""
import json
import re
import struct
import sys

import numpy as np

SQZ = {"@": 0, **{c: i + 1 for i, c in enumerate("ABCDEFGHI")}, **{c: -(i + 1) for i, c in enumerate("abcdefghi")}}
DIF = {"%": 0, **{c: i + 1 for i, c in enumerate("JKLMNOPQR")}, **{c: -(i + 1) for i, c in enumerate("jklmnopqr")}}
DUP = {c: i + 1 for i, c in enumerate("STUVWXYZ")}
DUP["s"] = 9


def norm(name):
    return re.sub(r"[\s\-/_]", "", name).upper()


def affn_line(line):
    """Blank-separated plain numbers; True when the line holds nothing but such numbers."""
    fields = line.split()
    pattern = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([Ee][+-]?\d+)?$")
    return fields if fields and all(pattern.match(f) for f in fields) else None


def asdf_tokens(line):
    """The values of one ASDF line in order, each tagged: ('abs', v) or ('dif', d), DUP expanded."""
    out = []
    i, n = 0, len(line)
    while i < n:
        c = line[i]
        if c in " \t,;":
            i += 1
            continue
        if c in "+-" or c.isdigit() or c == "." or c in SQZ or c in DIF:
            kind = "dif" if c in DIF else "abs"
            if c in SQZ:
                text = str(SQZ[c])
            elif c in DIF:
                text = str(DIF[c])
            else:
                text = c
            i += 1
            while i < n and (line[i].isdigit() or line[i] == "."):
                text += line[i]
                i += 1
            # An AFFN exponent: "E" followed by a sign and digits (only after a plain number).
            if i + 1 < n and line[i] in "Ee" and line[i + 1] in "+-" and kind == "abs" and c not in SQZ:
                j = i + 2
                while j < n and line[j].isdigit():
                    j += 1
                if j > i + 2:
                    text += line[i:j]
                    i = j
            out.append((kind, float(text)))
            continue
        if c in DUP:
            text = str(DUP[c])
            i += 1
            while i < n and line[i].isdigit():
                text += line[i]
                i += 1
            count = int(text)
            last = out[-1]
            out.extend([last] * (count - 1))
            continue
        raise ValueError("not an ASDF character %r in %r" % (c, line))
    return out


def xyy_lines(rows):
    """Ordinates and the line checks of an (X++(Y..Y)) table: [(x check, [y...], Y-checked), ...]."""
    lines = []
    previous_dif = False
    last_y = None
    for row in rows:
        fields = affn_line(row)
        if fields is not None:
            values = [float(f) for f in fields]
            lines.append([values[0], values[1:], False])
            last_y, previous_dif = values[-1] if len(values) > 1 else last_y, False
            continue
        tokens = asdf_tokens(row)
        x = tokens[0][1]
        ys = []
        has_dif = False
        for kind, v in tokens[1:]:
            if kind == "dif":
                has_dif = True
                base = ys[-1] if ys else last_y
                ys.append(base + v)
            else:
                ys.append(v)
        # DIF Y check: the first ordinate repeats the last of the line before.
        checked = previous_dif and bool(ys) and last_y is not None and ys[0] == last_y
        if checked:
            ys = ys[1:]
        # The line's abscissa is that of its first ordinate, the Y check when there is one.
        lines.append([x, ys, checked])
        if ys:
            last_y = ys[-1]
        previous_dif = has_dif
    return lines


def pairs(rows):
    values = []
    for row in rows:
        values.extend(float(v) for v in re.split(r"[\s,;]+", row.strip()) if v)
    if len(values) % 2:
        raise ValueError("an abscissa without its ordinate")
    return np.array(values[0::2], dtype=float), np.array(values[1::2], dtype=float)


def read_block(labels, form, rows):
    xf = float(labels.get("XFACTOR", 1) or 1)
    yf = float(labels.get("YFACTOR", 1) or 1)
    compact = form.replace(" ", "").upper()
    if compact == "(X++(Y..Y))":
        lines = xyy_lines(rows)
        y = np.array([v for _, ys, _ in lines for v in ys], dtype=float) * yf
        n = int(float(labels["NPOINTS"]))
        first, last = float(labels["FIRSTX"]), float(labels["LASTX"])
        if len(y) != n:
            raise ValueError("%d ordinates for NPOINTS %d" % (len(y), n))
        x = first + np.arange(n) * ((last - first) / (n - 1) if n > 1 else 0.0)
        step = abs(last - first) / (n - 1) if n > 1 else 0.0
        at = 0
        for check, ys, checked in lines:
            point = at - 1 if checked else at
            if 0 <= point < n and abs(check * xf - x[point]) > step / 2 + 1e-9 * max(abs(first), abs(last)):
                raise ValueError("X check %r off the abscissa %r of point %d" % (check * xf, x[point], point))
            at += len(ys)
        return x, y
    if compact == "(XY..XY)":
        x, y = pairs(rows)
        if "NPOINTS" in labels and int(float(labels["NPOINTS"])) != len(x):
            raise ValueError("%d points for NPOINTS %s" % (len(x), labels["NPOINTS"]))
        return x * xf, y * yf
    raise ValueError("variable list %r" % form)


def jcamp(path):
    text = open(path, encoding="latin-1").read()
    records = []  # (label, value, data rows)
    current = None
    for raw in text.splitlines():
        line = raw.split("$$", 1)[0].rstrip()
        if line.startswith("##"):
            name, _, value = line[2:].partition("=")
            current = [norm(name), value.strip(), []]
            records.append(current)
        elif current is not None and line.strip():
            current[2].append(line)
    blocks = []
    stack = [{}]
    for name, value, rows in records:
        if name == "END":
            if len(stack) > 1:
                stack.pop()
            continue
        if name == "TITLE":
            # A TITLE opens a block; a LINK block's labels stay in force for its inner blocks.
            stack.append(dict(stack[-1]))
        labels = stack[-1]
        if name in ("XYDATA", "XYPOINTS", "PEAKTABLE"):
            x, y = read_block(labels, value, rows)
            blocks.append({"labels": {k: v for k, v in labels.items()}, "x": x.tolist(), "y": y.tolist()})
            continue
        labels[name] = value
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
