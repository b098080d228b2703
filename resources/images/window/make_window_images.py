#!/usr/bin/env python3
"""Draws the images of the main window's actions and tool bars.

Usage: make_window_images.py [OUTPUT_DIR]   (default: the folder of this script)

Each image is a simple drawing of our own on a 48 x 48 canvas, antialiased by
drawing at four times the size and averaging. Every image also gets a "_sel"
variant (the same drawing on a framed, tinted tile) that marks the selected
state of a tool-bar button. Only numpy and the standard library are used; the
build uses the committed PNG files and never runs this script.
"""
import os
import struct
import sys
import zlib

import numpy as np

SIZE = 48
SCALE = 4
HI = SIZE * SCALE

_coords = (np.arange(HI) + 0.5) / SCALE
X, Y = np.meshgrid(_coords, _coords)


def rgba(hex_colour, alpha=255):
    hex_colour = hex_colour.lstrip("#")
    return tuple(int(hex_colour[i:i + 2], 16) for i in (0, 2, 4)) + (alpha,)


# ---- shapes: boolean masks on the fine grid, coordinates in canvas pixels ----

def rect(x0, y0, x1, y1):
    return (X >= x0) & (X <= x1) & (Y >= y0) & (Y <= y1)


def rrect(x0, y0, x1, y1, r):
    inner_x = np.clip(X, x0 + r, x1 - r)
    inner_y = np.clip(Y, y0 + r, y1 - r)
    return rect(x0, y0, x1, y1) & ((X - inner_x) ** 2 + (Y - inner_y) ** 2 <= r * r)


def circle(cx, cy, r):
    return (X - cx) ** 2 + (Y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return ((X - cx) / rx) ** 2 + ((Y - cy) / ry) ** 2 <= 1.0


def ring(cx, cy, r, w):
    d = np.sqrt((X - cx) ** 2 + (Y - cy) ** 2)
    return np.abs(d - r) <= w / 2


def arc(cx, cy, r, w, start_deg, end_deg):
    angle = (np.degrees(np.arctan2(-(Y - cy), X - cx)) + 360.0) % 360.0
    start, end = start_deg % 360.0, end_deg % 360.0
    inside = (angle >= start) & (angle <= end) if start <= end else (angle >= start) | (angle <= end)
    return ring(cx, cy, r, w) & inside


def segment(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = np.clip(((X - x0) * dx + (Y - y0) * dy) / length2, 0.0, 1.0) if length2 else 0.0
    px, py = x0 + t * dx, y0 + t * dy
    return (X - px) ** 2 + (Y - py) ** 2 <= (w / 2) ** 2


def polyline(points, w):
    mask = np.zeros_like(X, dtype=bool)
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        mask |= segment(x0, y0, x1, y1, w)
    return mask


def polygon(points):
    inside = np.zeros_like(X, dtype=bool)
    n = len(points)
    for i in range(n):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % n]
        if y0 == y1:
            continue
        crosses = ((Y >= min(y0, y1)) & (Y < max(y0, y1)))
        x_at = x0 + (Y - y0) * (x1 - x0) / (y1 - y0)
        inside ^= crosses & (X < x_at)
    return inside


def curve(fn, x0, x1, steps=40):
    xs = np.linspace(x0, x1, steps)
    return [(float(x), float(fn(x))) for x in xs]


def peak(x, centre, width, height, base):
    return base - height * np.exp(-((x - centre) / width) ** 2)


# ---- the canvas ----

class Canvas:
    def __init__(self):
        self.pixels = np.zeros((SIZE, SIZE, 4), dtype=float)  # straight alpha, 0..1

    def paint(self, mask, colour):
        cover = mask.reshape(SIZE, SCALE, SIZE, SCALE).mean(axis=(1, 3))
        src_a = cover * colour[3] / 255.0
        src = np.array(colour[:3], dtype=float) / 255.0
        dst_a = self.pixels[..., 3]
        out_a = src_a + dst_a * (1 - src_a)
        safe = np.where(out_a > 0, out_a, 1)
        for c in range(3):
            self.pixels[..., c] = (src[c] * src_a + self.pixels[..., c] * dst_a * (1 - src_a)) / safe
        self.pixels[..., 3] = out_a

    def png(self):
        data = np.clip(np.round(self.pixels * 255), 0, 255).astype(np.uint8)
        raw = b"".join(b"\x00" + data[row].tobytes() for row in range(SIZE))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


INK = rgba("#34495e")
BLUE = rgba("#2d6cdf")
GREEN = rgba("#2e9e44")
ORANGE = rgba("#e67e22")
RED = rgba("#d63031")
GREY = rgba("#8a8f98")
YELLOW = rgba("#f1c40f")
PAPER = rgba("#ffffff")
TEAL = rgba("#16a085")
NAVY = rgba("#1f2f5c")


def axes(c):
    c.paint(polyline([(8, 6), (8, 41), (43, 41)], 2.5), INK)


def floppy(c, colour):
    c.paint(polygon([(8, 7), (35, 7), (41, 13), (41, 41), (8, 41)]), colour)
    c.paint(rect(14, 7, 31, 17), PAPER)
    c.paint(rect(26, 9, 29, 15), colour)
    c.paint(rrect(13, 25, 36, 38, 1.5), PAPER)
    c.paint(rect(16, 29, 33, 30.5) | rect(16, 33, 29, 34.5), GREY)


def arrow_right(c, x0, x1, y, colour):
    c.paint(segment(x0, y, x1 - 4, y, 3), colour)
    c.paint(polygon([(x1 - 6, y - 5), (x1, y), (x1 - 6, y + 5)]), colour)


def draw_single_collect(c):
    axes(c)
    c.paint(polyline(curve(lambda x: peak(x, 25, 5, 26, 38), 10, 42), 2.5), BLUE)


def draw_multi_collect(c):
    axes(c)
    for colour, centre, height in ((GREEN, 19, 16), (ORANGE, 31, 22), (BLUE, 25, 28)):
        c.paint(polyline(curve(lambda x: peak(x, centre, 4.5, height, 38), 10, 42), 2.2), colour)


def draw_stop_collect(c):
    c.paint(rrect(11, 11, 37, 37, 4), RED)


def draw_links(c, colour):
    c.paint(ring(18, 24, 8, 3.5), colour)
    c.paint(ring(30, 24, 8, 3.5), colour)


def draw_joint_control_disable(c):
    draw_links(c, GREY)
    c.paint(segment(9, 39, 39, 9, 3), RED)


def draw_joint_control_enable(c):
    draw_links(c, GREEN)


def draw_device_reset(c):
    c.paint(arc(24, 24, 14, 4, 110, 60), ORANGE)
    c.paint(polygon([(27, 5), (38, 12), (27, 19)]), ORANGE)


def draw_save_dark(c):
    c.paint(circle(24, 24, 18), INK)
    c.paint(segment(24, 12, 24, 30, 4), PAPER)
    c.paint(polygon([(15, 26), (33, 26), (24, 36)]), PAPER)


def draw_stdlight(c):
    for k in range(8):
        a = np.radians(k * 45)
        c.paint(segment(24 + 12 * np.cos(a), 24 + 12 * np.sin(a), 24 + 20 * np.cos(a), 24 + 20 * np.sin(a), 3), ORANGE)
    c.paint(circle(24, 24, 9), YELLOW)


def draw_sigdark(c):
    c.paint(circle(24, 24, 17) & ~circle(32, 18, 14), NAVY)
    c.paint(circle(36, 34, 2), NAVY)


def draw_max_display(c):
    c.paint(rect(6, 6, 42, 42) & ~rect(9, 9, 39, 39), INK)
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        tip = (24 + sx * 12, 24 + sy * 12)
        c.paint(segment(24 + sx * 3, 24 + sy * 3, tip[0] - sx * 3, tip[1] - sy * 3, 3), BLUE)
        c.paint(polygon([tip, (tip[0] - sx * 8, tip[1]), (tip[0], tip[1] - sy * 8)]), BLUE)


def draw_fit_display(c):
    c.paint(rect(6, 6, 42, 42) & ~rect(8.5, 8.5, 39.5, 39.5), GREY)
    c.paint(polyline(curve(lambda x: peak(x, 24, 6, 28, 38), 9, 39), 2.5), BLUE)
    c.paint(segment(4, 10, 12, 10, 2.5) | segment(36, 10, 44, 10, 2.5), ORANGE)


def draw_xy_display(c):
    c.paint(polyline([(9, 4), (9, 39), (44, 39)], 2.5), INK)
    c.paint(polygon([(5, 10), (9, 3), (13, 10)]), INK)
    c.paint(polygon([(38, 35), (45, 39), (38, 43)]), INK)
    c.paint(rect(16, 13, 37, 32) & ~rect(18, 15, 35, 30), ORANGE)


def draw_save(c):
    floppy(c, BLUE)


def draw_save_last(c):
    floppy(c, TEAL)
    c.paint(circle(36, 36, 10), PAPER)
    arrow_right(c, 29, 45, 36, ORANGE)


def draw_open(c):
    c.paint(polygon([(5, 12), (18, 12), (21, 16), (40, 16), (40, 39), (5, 39)]), rgba("#d4a017"))
    c.paint(polygon([(9, 22), (45, 22), (40, 39), (5, 39)]), YELLOW)


def draw_copy(c):
    c.paint(rrect(6, 5, 30, 33, 2), INK)
    c.paint(rrect(8, 7, 28, 31, 1), PAPER)
    c.paint(rrect(17, 14, 42, 43, 2), BLUE)
    c.paint(rrect(19.5, 16.5, 39.5, 40.5, 1), PAPER)
    c.paint(rect(23, 22, 36, 23.5) | rect(23, 27, 36, 28.5) | rect(23, 32, 32, 33.5), GREY)


def draw_save_img(c):
    c.paint(rrect(5, 9, 43, 39, 3), INK)
    c.paint(rect(8, 12, 40, 36), rgba("#dff1ff"))
    c.paint(polygon([(8, 36), (19, 21), (27, 31), (32, 25), (40, 36)]), GREEN)
    c.paint(circle(33, 17, 3.5), YELLOW)


def draw_database(c):
    colour = TEAL
    c.paint(rect(10, 11, 38, 37), colour)
    c.paint(ellipse(24, 37, 14, 5), colour)
    c.paint(ellipse(24, 11, 14, 5), rgba("#48c9b0"))
    for y in (20, 29):
        c.paint(arc(24, y - 4, 14.5, 1.6, 180, 360) & (Y > y - 4), PAPER)


def draw_inspect(c):
    c.paint(ring(20, 20, 11, 4), INK)
    c.paint(circle(20, 20, 9), rgba("#dff1ff"))
    c.paint(segment(28, 28, 41, 41, 6), INK)
    c.paint(polyline(curve(lambda x: peak(x, 20, 3, 8, 24), 12, 28, 20), 1.8), BLUE)


def noisy(x):
    return peak(x, 25, 6, 22, 36) + 2.0 * np.sin(x * 2.7)


def draw_original(c):
    axes(c)
    c.paint(polyline(curve(noisy, 10, 42, 60), 2.0), BLUE)


def draw_original_reduce(c):
    axes(c)
    c.paint(polyline(curve(noisy, 10, 42, 60), 2.0), GREY)
    c.paint(rect(28, 8, 42, 11.5), RED)


def draw_proceed(c):
    axes(c)
    c.paint(polyline(curve(lambda x: peak(x, 22, 5, 24, 38), 10, 42), 2.5), GREEN)
    c.paint(polyline([(31, 12), (35, 17), (43, 7)], 3), GREEN)


def draw_peak(c):
    axes(c)
    c.paint(polyline(curve(lambda x: peak(x, 25, 5, 26, 38), 10, 42), 2.5), BLUE)
    for y in range(8, 38, 6):
        c.paint(segment(25, y, 25, y + 3, 1.6), RED)
    c.paint(polygon([(21, 5), (29, 5), (25, 10)]), RED)


def draw_yun(c):
    # The network library: a cloud.
    body = (circle(17, 27, 9) | circle(27, 21, 11) | circle(35, 28, 8) | rrect(10, 26, 42, 36, 5))
    c.paint(body, BLUE)
    c.paint(rrect(13, 29, 39, 33, 2), rgba("#d6e6ff"))


IMAGES = {
    "single_collect": draw_single_collect,
    "multi_collect": draw_multi_collect,
    "stop_collect": draw_stop_collect,
    "joint_control_disable": draw_joint_control_disable,
    "joint_control_enable": draw_joint_control_enable,
    "device_reset": draw_device_reset,
    "save_dark": draw_save_dark,
    "stdlight": draw_stdlight,
    "sigdark": draw_sigdark,
    "max_display": draw_max_display,
    "fit_display": draw_fit_display,
    "xy_display": draw_xy_display,
    "save": draw_save,
    "save_last": draw_save_last,
    "open": draw_open,
    "copy": draw_copy,
    "save_img": draw_save_img,
    "database": draw_database,
    "inspect": draw_inspect,
    "original": draw_original,
    "original_reduce": draw_original_reduce,
    "proceed": draw_proceed,
    "peak": draw_peak,
    "yun": draw_yun,
}


def selected_tile(c):
    c.paint(rrect(1, 1, 47, 47, 6), rgba("#2d6cdf"))
    c.paint(rrect(3, 3, 45, 45, 4.5), rgba("#d6e6ff"))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    names = []
    for name, draw in IMAGES.items():
        for suffix, tile in (("", None), ("_sel", selected_tile)):
            canvas = Canvas()
            if tile:
                tile(canvas)
            draw(canvas)
            file_name = name + suffix + ".png"
            with open(os.path.join(out, file_name), "wb") as f:
                f.write(canvas.png())
            names.append(file_name)
    return names


if __name__ == "__main__":
    for written in main():
        print(written)
