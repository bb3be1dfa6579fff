#!/usr/bin/python3
"""Checks a hatch against shapely. Input: a file whose lines are
'R x0 y0 x1 y1 ...' (one closed ring of the outline) or 'S x0 y0 x1 y1' (a drawn
segment), and 'P pitch'. The outline is the even-odd union of the rings. Every
segment midpoint must lie in the outline, and drawn length x pitch must equal
the area within one perimeter x pitch. Prints the figures and 'ok'."""
import sys
from shapely.geometry import Polygon, LineString

from shape_records import read_records, rings_of

records = read_records(sys.argv[1])
rings, segs = rings_of(records), records['S']
pitch = records['P'][-1][0] if records['P'] else None

shape = None
perimeter = 0.0
for r in rings:
    p = Polygon(r)
    assert p.is_valid, 'ring not simple'
    perimeter += p.length
    shape = p if shape is None else shape.symmetric_difference(p)

tol = shape.buffer(1e-6)
length = 0.0
for x0, y0, x1, y1 in segs:
    s = LineString([(x0, y0), (x1, y1)])
    assert tol.covers(s.interpolate(0.5, normalized=True)), ('outside', x0, y0, x1, y1)
    length += s.length
area = shape.area
print('area', area, 'hatched', length * pitch, 'band', perimeter * pitch)
assert abs(length * pitch - area) <= perimeter * pitch + 1e-6, 'area mismatch'
print('ok')
