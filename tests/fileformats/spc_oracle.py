#!/usr/bin/python3
"""SPC files packed and unpacked with struct, independently of the program's reader.

  make DIR      writes the fixture files into DIR and prints, as JSON, what each
                holds (x and y values computed here from the integers packed)
  dump PATH     prints the header fields, subfile header, X and Y values of a
                'K' file with an X array and one subfile, as JSON
  text PATH     prints the axis label strings and log text lines of a new-format file
"""
import json
import os
import struct
import sys


def main_header(flags, version, fexp, npts, first, last, nsub, xtype=0, ytype=0, flogoff=0,
                catxt=b"", endian="<"):
    h = bytearray(512)
    h[0] = flags
    h[1] = ord(version)
    struct.pack_into("b", h, 3, fexp)
    struct.pack_into(endian + "I", h, 4, npts)
    struct.pack_into(endian + "d", h, 8, first)
    struct.pack_into(endian + "d", h, 16, last)
    struct.pack_into(endian + "I", h, 24, nsub)
    h[28] = xtype
    h[29] = ytype
    h[218:218 + len(catxt)] = catxt
    struct.pack_into(endian + "I", h, 248, flogoff)
    return bytes(h)


def sub_header(exp, index, endian="<"):
    s = bytearray(32)
    struct.pack_into("b", s, 1, exp)
    struct.pack_into(endian + "H", s, 2, index)
    struct.pack_into(endian + "I", s, 20, 1)
    return bytes(s)


def even_x(first, last, n):
    step = struct.unpack("f", struct.pack("f", (struct.unpack("f", struct.pack("f", last))[0] -
                                                struct.unpack("f", struct.pack("f", first))[0]) / (n - 1)))[0]
    f0 = struct.unpack("f", struct.pack("f", first))[0]
    return [f0 + i * step for i in range(n)]


def make(folder):
    out = {}

    # 'K', IEEE float Y, evenly spaced X.
    ys = [1.5, -2.25, 3.0, 4.125, 100000.0]
    data = main_header(0x00, "K", -128, 5, 100.0, 500.0, 1, 13, 4) + sub_header(-128, 0)
    data += struct.pack("<5f", *ys)
    open(os.path.join(folder, "k_float.spc"), "wb").write(data)
    out["k_float"] = {"x": even_x(100.0, 500.0, 5), "y": ys}

    # 'K', 32-bit integers, exponent 5: y = i * 2^(5 - 32).
    ints = [1000000, -2000000, 300, 0, 2147483647, -2147483648]
    e = 5
    data = main_header(0x00, "K", e, 6, 10.0, 60.0, 1) + sub_header(e, 0)
    data += struct.pack("<6i", *ints)
    open(os.path.join(folder, "k_int32.spc"), "wb").write(data)
    out["k_int32"] = {"x": even_x(10.0, 60.0, 6), "y": [i * 2.0 ** (e - 32) for i in ints]}

    # 'K', 16-bit integers (flag bit 0), exponent 3: y = i * 2^(3 - 16).
    ints16 = [100, -200, 32767, -32768, 0]
    e = 3
    data = main_header(0x01, "K", e, 5, 1.0, 5.0, 1) + sub_header(e, 0)
    data += struct.pack("<5h", *ints16)
    open(os.path.join(folder, "k_int16.spc"), "wb").write(data)
    out["k_int16"] = {"x": even_x(1.0, 5.0, 5), "y": [i * 2.0 ** (e - 16) for i in ints16]}

    # Two subfiles (flag bit 2), each with its own exponent; the main header holds subfile 1's.
    a = [1000, 2000, 3000, -4000]
    b = [7, -8, 9, 10]
    data = main_header(0x04, "K", 4, 4, 0.0, 3.0, 2)
    data += sub_header(4, 0) + struct.pack("<4i", *a) + sub_header(20, 1) + struct.pack("<4i", *b)
    open(os.path.join(folder, "k_two.spc"), "wb").write(data)
    out["k_two"] = {"y1": [i * 2.0 ** (4 - 32) for i in a], "y2": [i * 2.0 ** (20 - 32) for i in b]}

    # The 'L' twin of a 'K' file with an X array: every multi-byte word big-endian.
    xs = [400.5, 401.25, 402.0, 403.75]
    li = [123456789, -98765432, 5, 70000]
    e = 9
    for version, endian, name in (("K", "<", "k_twin.spc"), ("L", ">", "l_twin.spc")):
        data = main_header(0x80, version, e, 4, xs[0], xs[-1], 1, 1, 4, endian=endian)
        data += struct.pack(endian + "4f", *xs) + sub_header(e, 1, endian) + struct.pack(endian + "4i", *li)
        open(os.path.join(folder, name), "wb").write(data)
    out["l_twin"] = {"x": xs, "y": [i * 2.0 ** (e - 32) for i in li]}

    # Old format 'M': 256-byte header, 32-bit values stored high 16-bit half first,
    # values of subfile 1 from byte 256.
    mi = [65537, -3, 1 << 20, -(1 << 24), 12345]
    e = 7
    h = bytearray(256)
    h[0] = 0x00
    h[1] = ord("M")
    struct.pack_into("<h", h, 2, e)
    struct.pack_into("<f", h, 4, 5.0)
    struct.pack_into("<f", h, 8, 1000.0)
    struct.pack_into("<f", h, 12, 2000.0)
    h[16] = 1
    h[17] = 2
    struct.pack_into("<H", h, 18, 1994)
    h[20:24] = bytes([7, 15, 13, 45])
    h[64:64 + 11] = b"old comment"
    data = bytes(h)
    for v in mi:
        raw = struct.pack("<i", v)
        data += raw[2:4] + raw[0:2]
    open(os.path.join(folder, "m_old.spc"), "wb").write(data)
    out["m_old"] = {"x": even_x(1000.0, 2000.0, 5), "y": [i * 2.0 ** (e - 32) for i in mi],
                    "date": (1994 << 20) | (7 << 16) | (15 << 11) | (13 << 6) | 45}

    # Decreasing X, float Y.
    yd = [5.0, 4.0, 3.0, 2.0, 1.0, 0.5]
    data = main_header(0x00, "K", -128, 6, 600.0, 100.0, 1) + sub_header(-128, 0) + struct.pack("<6f", *yd)
    open(os.path.join(folder, "k_desc.spc"), "wb").write(data)
    out["k_desc"] = {"y": yd}

    # One point with an X array.
    data = main_header(0x80, "K", -128, 1, 7.0, 7.0, 1) + struct.pack("<f", 7.0) + sub_header(-128, 1)
    data += struct.pack("<f", 3.5)
    open(os.path.join(folder, "k_one.spc"), "wb").write(data)

    # X and Y pairs (flag bits 7 and 6).
    data = main_header(0xC0, "K", -128, 2, 1.0, 2.0, 1) + sub_header(-128, 0) + struct.pack("<4f", 1, 2, 3, 4)
    open(os.path.join(folder, "k_xy.spc"), "wb").write(data)

    # A float file with a log block of two lines behind its subfile.
    yl = [1.0, 2.0, 3.0]
    text = b"first\r\nsecond\r\n\x00"
    logoff = 512 + 32 + 12
    log = struct.pack("<5I", 64 + len(text), 4096, 64, 0, 0) + bytes(44) + text
    data = main_header(0x00, "K", -128, 3, 1.0, 3.0, 1, flogoff=logoff) + sub_header(-128, 0)
    data += struct.pack("<3f", *yl) + log
    open(os.path.join(folder, "k_log.spc"), "wb").write(data)
    out["k_log"] = {"log": log.hex()}

    print(json.dumps(out))


def dump(path):
    data = open(path, "rb").read()
    n = struct.unpack_from("<I", data, 4)[0]
    interpreted = {0, 1, 3} | set(range(4, 28)) | {28, 29}
    stray = [i for i in range(512) if i not in interpreted and data[i] != 0]
    sub = 512 + 4 * n
    sub_stray = [i for i in range(32) if i not in (1, 2, 3, 20, 21, 22, 23) and data[sub + i] != 0]
    print(json.dumps({
        "size": len(data),
        "flags": data[0],
        "version": chr(data[1]),
        "exp": data[3],
        "npts": n,
        "first": struct.unpack_from("<d", data, 8)[0],
        "last": struct.unpack_from("<d", data, 16)[0],
        "nsub": struct.unpack_from("<I", data, 24)[0],
        "xtype": data[28],
        "ytype": data[29],
        "stray": stray,
        "subexp": data[sub + 1],
        "subindex": struct.unpack_from("<H", data, sub + 2)[0],
        "subscan": struct.unpack_from("<I", data, sub + 20)[0],
        "substray": sub_stray,
        "x": list(struct.unpack_from("<%df" % n, data, 512)),
        "y": list(struct.unpack_from("<%df" % n, data, sub + 32)),
    }))


def text(path):
    data = open(path, "rb").read()
    catxt = data[218:248]
    parts = catxt.split(b"\x00")
    logoff = struct.unpack_from("<I", data, 248)[0]
    lines = []
    if logoff:
        txto = struct.unpack_from("<I", data, logoff + 8)[0]
        body = data[logoff + txto:]
        body = body[:body.index(b"\x00")] if b"\x00" in body else body
        lines = [l.rstrip(b"\r").decode("latin-1") for l in body.split(b"\n")][:-1]
    print(json.dumps({"flags": data[0], "xlabel": parts[0].decode("latin-1"),
                      "ylabel": parts[1].decode("latin-1") if len(parts) > 1 else "",
                      "log": lines}))


if __name__ == "__main__":
    {"make": make, "dump": dump, "text": text}[sys.argv[1]](sys.argv[2])
