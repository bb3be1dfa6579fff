#!/usr/bin/python3
"""Reads a fill record (type 9) with struct, independently of the library, and
prints its own fields and edges, one value list a line."""
import struct
import sys

rec = open(sys.argv[1], 'rb').read()
tag, typ, size = struct.unpack_from('<4sII', rec, 0)
assert tag == b'FLAT' and typ == 9, (tag, typ)
assert size == len(rec), (size, len(rec))
sweep_dir, = struct.unpack_from('<I', rec, 2424)
sweep_prec, ascent = struct.unpack_from('<dd', rec, 2432)
start_corner, count = struct.unpack_from('<II', rec, 2448)
assert size == 2456 + 72 * count, (size, count)
print(sweep_dir, sweep_prec, ascent, start_corner, count)
for i in range(count):
    off = 2456 + 72 * i
    sx, sy, sz, ss, r0, ex, ey, ez, es, r1, t, r2 = struct.unpack_from('<dddIIdddIIII', rec, off)
    assert r0 == r1 == r2 == 0
    print(sx, sy, sz, ss, ex, ey, ez, es, t)
