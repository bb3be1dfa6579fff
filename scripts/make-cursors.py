#!/usr/bin/env python3
"""Draws the canvas cursors (black strokes with a white rim) into app/images."""
import math
import os
import struct
import zlib

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "app", "images")


def png(path, pixels):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    def __init__(self):
        self.ink = set()
        self.fill = set()

    def dot(self, x, y):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.ink.add((x, y))

    def line(self, x0, y0, x1, y1):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            t = i / n
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t)

    def circle(self, cx, cy, r):
        for i in range(int(r * 12)):
            a = 2 * math.pi * i / int(r * 12)
            self.dot(cx + r * math.cos(a), cy + r * math.sin(a))

    def disc(self, cx, cy, rx, ry):
        for y in range(SIZE):
            for x in range(SIZE):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1:
                    self.ink.add((x, y))

    def pixels(self):
        rim = {(x + dx, y + dy) for x, y in self.ink for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
        rows = []
        for y in range(SIZE):
            row = []
            for x in range(SIZE):
                if (x, y) in self.ink:
                    row.append((0, 0, 0, 255))
                elif (x, y) in rim:
                    row.append((255, 255, 255, 255))
                else:
                    row.append((0, 0, 0, 0))
            rows.append(row)
        return rows


def cross(c, x, y, arm):
    c.line(x - arm, y, x - 2, y)
    c.line(x + 2, y, x + arm, y)
    c.line(x, y - arm, x, y - 2)
    c.line(x, y + 2, x, y + arm)


def magnifier(c, plus):
    c.circle(8, 8, 6)
    c.line(12.5, 12.5, 20, 20)
    c.line(13, 12, 20.5, 19.5)
    c.line(5, 8, 11, 8)
    if plus:
        c.line(8, 5, 8, 11)


def hand(c, open_):
    c.disc(12, 15, 6, 5)
    if open_:
        for x in (7, 10, 13, 16):
            c.line(x, 12, x, 4)
        c.line(18, 15, 22, 10)


def arrows(c, x, y, arm):
    c.line(x - arm, y, x + arm, y)
    c.line(x, y - arm, x, y + arm)
    for sx, sy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        tx, ty = x + sx * arm, y + sy * arm
        c.line(tx, ty, tx - sx * 3 + sy * 3, ty - sy * 3 + sx * 3)
        c.line(tx, ty, tx - sx * 3 - sy * 3, ty - sy * 3 - sx * 3)


def draw(name, paint):
    c = Canvas()
    paint(c)
    png(os.path.join(OUT, name), c.pixels())


draw("drawcursor.png", lambda c: (cross(c, 10, 10, 8), c.line(14, 14, 22, 22)))
draw("zoomin.png", lambda c: magnifier(c, True))
draw("zoomout.png", lambda c: magnifier(c, False))
draw("movecursor.png", lambda c: (arrows(c, 12, 12, 9), c.circle(12, 12, 2)))
draw("hand_open.png", lambda c: hand(c, True))
draw("hand_close.png", lambda c: hand(c, False))
draw("select.png", lambda c: (c.circle(8, 8, 4), cross(c, 8, 8, 7)))
draw("drawcopy.png", lambda c: (cross(c, 12, 12, 9), c.line(18, 22, 26, 22), c.line(22, 18, 22, 26)))
