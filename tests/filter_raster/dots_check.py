#!/usr/bin/python3
"""Checks a dot field against shapely. Input lines: 'R x0 y0 x1 y1 ...' (one
closed ring; the outline is their even-odd union), 'D x y' (a dot centre) and
'C cell band' (the area one dot stands for, and the width of the border band)
and 'S x0 y0 x1 y1' (a drawn stroke). Every centre and every stroke's midpoint
must lie in the outline (covers); with a 'C' line, count x cell must match the
area within perimeter x band. Prints the figures and 'ok'."""
import sys
from shapely.geometry import LineString, Point, Polygon

from shape_records import read_records, rings_of

records = read_records(sys.argv[1])
rings, dots, segs = rings_of(records), records['D'], records['S']
cell, band = records['C'][-1] if records['C'] else (None, None)

shape = None
perimeter = 0.0
for r in rings:
    p = Polygon(r)
    assert p.is_valid, 'ring not simple'
    perimeter += p.length
    shape = p if shape is None else shape.symmetric_difference(p)

for x, y in dots:
    assert shape.covers(Point(x, y)), ('outside', x, y)
tol = shape.buffer(1e-6)
for x0, y0, x1, y1 in segs:
    s = LineString([(x0, y0), (x1, y1)])
    assert tol.covers(s.interpolate(0.5, normalized=True)), ('stroke outside', x0, y0, x1, y1)
if cell is not None:
    covered = len(dots) * cell
    print('dots', len(dots), 'area', shape.area, 'covered', covered, 'band', perimeter * band)
    assert abs(covered - shape.area) <= perimeter * band, 'area mismatch'
print('ok')
