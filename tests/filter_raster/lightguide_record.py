#!/usr/bin/python3
"""Reads a light-guide record (type 17) with struct, independently of the
library: prints its own fields, the counts, then every point entry."""
import struct
import sys

rec = open(sys.argv[1], 'rb').read()
tag, typ, size = struct.unpack_from('<4sII', rec, 0)
assert tag == b'FLAT' and typ == 17, (tag, typ)
assert size == len(rec), (size, len(rec))
corner, mode = struct.unpack_from('<II', rec, 2424)
cx, cy, cz, cs = struct.unpack_from('<dddI', rec, 2432)
w, h, sx, sy, ix, iy = struct.unpack_from('<6d', rec, 2464)
rowm, colm = struct.unpack_from('<II', rec, 2512)
areas = struct.unpack_from('<9I', rec, 2520)
can, = struct.unpack_from('<I', rec, 2556)
radius, sz, blank, interval = struct.unpack_from('<4d', rec, 2560)
counts = struct.unpack_from('<8I', rec, 2592)
assert size == 32 * (82 + 2 * counts[0] + sum(counts[1:])), (size, counts)
print(corner, mode, cx, cy, cz, cs, w, h, sx, sy, ix, iy, rowm, colm, can, radius, sz, blank, interval)
print(*areas)
print(*counts)
n = 2 * counts[0] + sum(counts[1:])
for i in range(n):
    x, y, z, s = struct.unpack_from('<dddI', rec, 2624 + 32 * i)
    print(x, y, z, s)
