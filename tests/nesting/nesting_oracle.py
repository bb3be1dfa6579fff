"""Checks a nesting result with shapely.

Reads JSON from the file named on the command line: {"width": W,
"placed": [ring, ...], "inner": [ring, ...]} with rings as lists of [x, y];
"inner" are optional ungrown outlines in the same order. Prints the number of
overlapping pairs, the number of rings not within the strip 0 <= y <= W,
x >= 0, and the least distance between two inner outlines (-1 without them).
"""
import json
import sys

from shapely.geometry import Polygon, box
from shapely.validation import make_valid

data = json.load(open(sys.argv[1]))
width = data["width"]
# A ring that crosses itself (an open curve's points, closed) keeps all its
# lobes; buffer(0) would keep only some of them.
placed = [make_valid(Polygon(r)) for r in data["placed"]]
tol = 1e-6
overlaps = 0
for i in range(len(placed)):
    for j in range(i + 1, len(placed)):
        if placed[i].intersection(placed[j]).area > tol:
            overlaps += 1
strip = box(0, 0, 1e9, width).buffer(1e-6)
outside = sum(1 for p in placed if not strip.contains(p))
inner = [Polygon(r) for r in data.get("inner", [])]
dist = -1.0
for i in range(len(inner)):
    for j in range(i + 1, len(inner)):
        d = inner[i].distance(inner[j])
        dist = d if dist < 0 else min(dist, d)
print("%d %d %.9f" % (overlaps, outside, dist))
