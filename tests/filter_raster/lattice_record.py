#!/usr/bin/python3
"""Reads a lattice record (type 15) with struct, independently of the library:
prints its own fields on one line, then one line per edge."""
import struct
import sys

rec = open(sys.argv[1], 'rb').read()
tag, typ, size = struct.unpack_from('<4sII', rec, 0)
assert tag == b'FLAT' and typ == 15, (tag, typ)
assert size == len(rec), (size, len(rec))
corner, mode, sweep = struct.unpack_from('<III', rec, 2424)
doubles = struct.unpack_from('<15d', rec, 2440)
rowm, colm, can = struct.unpack_from('<III', rec, 2560)
cx, cy, cz, cs = struct.unpack_from('<dddI', rec, 2576)
radius, rotate = struct.unpack_from('<dd', rec, 2608)
edge, = struct.unpack_from('<I', rec, 2624)
rings = struct.unpack_from('<6d', rec, 2632)
count, = struct.unpack_from('<I', rec, 2680)
assert size == 2688 + 72 * count, (size, count)
print(corner, mode, sweep, *doubles, rowm, colm, can, cx, cy, cz, cs, radius, rotate, edge, *rings, count)
for i in range(count):
    sx, sy, sz, ss, _, ex, ey, ez, es, _, t = struct.unpack_from('<dddIIdddIII', rec, 2688 + 72 * i)
    print(sx, sy, sz, ss, ex, ey, ez, es, t)
