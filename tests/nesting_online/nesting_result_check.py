#!/usr/bin/python3
"""Checks a nested drawing against the sent one with shapely.

Reads JSON from the file named on the command line: {"width": W, "length": L
(-1 unlimited), "spacing": S, "before": [ring, ...], "after": [ring, ...]}
with rings in millimetres, the same piece at the same index. Prints one line
"pieces areaError overlaps minDistance outside" where areaError is the largest
relative change of a piece's area.
"""
import json
import sys

from shapely.geometry import Polygon, box

data = json.load(open(sys.argv[1]))
before = [Polygon(r).buffer(0) for r in data["before"]]
after = [Polygon(r).buffer(0) for r in data["after"]]
area_error = max(abs(a.area - b.area) / b.area for a, b in zip(after, before))
overlaps = 0
distance = float("inf")
for i in range(len(after)):
    for j in range(i + 1, len(after)):
        if after[i].intersection(after[j]).area > 1e-6:
            overlaps += 1
        distance = min(distance, after[i].distance(after[j]))
length = data["length"] if data["length"] > 0 else 1e9
strip = box(0, 0, length, data["width"]).buffer(1e-6)
outside = sum(1 for p in after if not strip.contains(p))
print("%d %.9f %d %.6f %d" % (len(after), area_error, overlaps, distance, outside))
