#!/usr/bin/python3
"""Checks a hatch bitmap against shapely. Input: a file whose lines are
'R x0 y0 x1 y1 ...' (one closed ring of the outline), 'G x0 y0 pw ph' (the
bitmap's lower left corner and pixel size) and 'X col row' (a set pixel). The
outline is the even-odd union of the rings. Every set pixel must lie within one
pixel of the outline, and the set pixels' area must equal the outline's within
one perimeter x pixel band. Prints the figures and 'ok'."""
import sys
from shapely.geometry import Polygon, box
from shapely.prepared import prep

from shape_records import read_records, rings_of

records = read_records(sys.argv[1])
rings = rings_of(records)
grid = records['G'][-1] if records['G'] else None
pixels = [(int(x), int(y)) for x, y in records['X']]

shape = None
perimeter = 0.0
for r in rings:
    p = Polygon(r)
    assert p.is_valid, 'ring not simple'
    perimeter += p.length
    shape = p if shape is None else shape.symmetric_difference(p)

x0, y0, pw, ph = grid
step = max(pw, ph)
near = prep(shape.buffer(step))
for c, r in pixels:
    cell = box(x0 + c * pw, y0 + r * ph, x0 + (c + 1) * pw, y0 + (r + 1) * ph)
    assert near.covers(cell.centroid), ('outside', c, r)
area = len(pixels) * pw * ph
print('area', shape.area, 'set', area, 'band', perimeter * step)
assert abs(area - shape.area) <= perimeter * step, 'area mismatch'
print('ok')
