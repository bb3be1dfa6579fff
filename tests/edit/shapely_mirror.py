"""Reference for the mirror-copy tests, computed by shapely.

Reads JSON from stdin: a list of cases {"line": [x1, y1, x2, y2], "original": ring,
"copies": [ring, ...]} with rings as lists of [x, y]. Reflects the original across the
line with shapely's affine transform and writes one line per case: the smallest
Hausdorff distance from the reflection to one of the copies.
"""
import json
import math
import sys

from shapely.affinity import affine_transform
from shapely.geometry import Polygon

for case in json.load(sys.stdin):
    x1, y1, x2, y2 = case["line"]
    t = math.atan2(y2 - y1, x2 - x1)
    a, b = math.cos(2 * t), math.sin(2 * t)
    # x' = a x + b y + xoff, y' = b x - a y + yoff, fixing (x1, y1).
    xoff = x1 - (a * x1 + b * y1)
    yoff = y1 - (b * x1 - a * y1)
    mirrored = affine_transform(Polygon(case["original"]), [a, b, b, -a, xoff, yoff])
    print("%.9f" % min(mirrored.hausdorff_distance(Polygon(c)) for c in case["copies"]))
