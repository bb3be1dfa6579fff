#!/usr/bin/env python3
"""Draws the dialogs' pictures pixel by pixel and writes them as PNG.

Run from this folder after changing a drawing: ./generate.py
The pattern tiles hold only pure black and white pixels, because the pattern
dialog recolours exactly those two.
"""
import struct
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


DARK, LIGHT = (30, 60, 120), (235, 240, 250)


def gradient_tile(kind, x, y):
    # Black-white-black along the kind's vector, as the preview draws it.
    if kind == 0:
        t = x / 31
    elif kind == 1:
        t = y / 31
    elif kind == 2:
        t = (x + y) / 62
    elif kind == 3:
        t = (x + (31 - y)) / 62
    else:
        t = min(1.0, ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5 / 16)
        return (*mix(LIGHT, DARK, t), 255)
    t = 1 - abs(2 * t - 1)
    return (*mix(DARK, LIGHT, t), 255)


def gradienttype(x, y):
    kind, lx = divmod(x, 32)
    if lx in (0, 31) or y in (0, 31):
        return (90, 90, 90, 255)
    return gradient_tile(kind, lx, y)


# Each kind: cell size and its lines in cell units, as the fragment writes them.
KINDS = [
    (10, [(0, 0, 1, 0)]),
    (10, [(0, 0, 1, 0), (5, 5, 6, 5)]),
    (5, [(0, 0, 1, 0)]),
    (6, [(0, 0, 1, 0), (3, 3, 4, 3)]),
    (2, [(0, 0, 1, 0)]),
    (3, [(0, 0, 1, 0), (2, 2, 3, 2)]),
    (10, [(0, 0, 10, 0)]),
    (10, [(0, 0, 0, 10)]),
    (10, [(0, 0, 0, 10), (0, 0, 10, 0)]),
    (10, [(0, 0, 10, 10)]),
    (10, [(0, 10, 10, 0)]),
    (5, [(0, 0, 5, 5)]),
]


def pattern_ink(kind, x, y):
    cell, lines = KINDS[kind]
    # The cell repeats every 16 pixels (8 for the small cells, 4 for the densest).
    period = 16 if cell >= 6 else (8 if cell >= 3 else 4)
    scale = period / cell
    cx, cy = x % period, y % period
    for x1, y1, x2, y2 in lines:
        px, py = int(x1 * scale), int(y1 * scale)
        if (x2 - x1, y2 - y1) == (1, 0):
            if px <= cx < px + 2 and py <= cy < py + 2:
                return True
        elif y1 == y2:
            if cy < 2:
                return True
        elif x1 == x2:
            if cx < 2:
                return True
        elif y2 > y1:
            if (cx - cy) % period in (0, 1):
                return True
        elif (cx + cy + 1) % period in (0, 1):
            return True
    return False


def pattern(x, y):
    kind, ly = divmod(y, 32)
    return (0, 0, 0, 255) if pattern_ink(kind, x, ly) else (255, 255, 255, 255)


def windows32(x, y):
    # The program's icon: a blade cutting a curve out of a film roll.
    dx, dy = x - 15.5, y - 15.5
    if dx * dx + dy * dy > 15.5 * 15.5:
        return (0, 0, 0, 0)
    if abs(dy - 0.02 * dx * dx + 3) < 1.6:
        return (217, 83, 79, 255)
    if 8 <= x <= 23 and 4 <= y <= 9:
        return (255, 255, 255, 255)
    return (43, 76, 126, 255)


write_png("gradienttype.png", 160, 32, gradienttype)
write_png("pattern.png", 32, 384, pattern)
write_png("windows32.png", 32, 32, windows32)
