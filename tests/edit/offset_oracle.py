"""Reference geometry for the offsetting tests, computed by shapely.

Reads JSON from stdin: a list of cases, each with "op" and rings as lists
of [x, y]. Writes one line of numbers per case:

- "offset" {"ring", "d", "result"}: Hausdorff distance (along the rings,
  not between vertices only) between the result and the largest part of buffer(d, round joins) of the ring, then the
  number of parts of that buffer.
- "partial" {"ring", "d", "marked", "result"}: 1 when the result is a
  valid polygon, 1 when every unmarked vertex of the ring is a vertex of
  the result, then the largest distance from the buffer's boundary of the
  result vertices that are not vertices of the ring (the pushed stretches,
  their two end points included).
- "union" {"rings", "d", "results"}: relative area difference between the
  results and the union of the buffered rings, the number of outer
  outlines of that union and of the results.
"""
import json
import sys

from shapely.geometry import MultiPolygon, Point, Polygon
from shapely.ops import unary_union

RES = 256


def parts(geom):
    if geom.is_empty:
        return []
    if geom.geom_type == "Polygon":
        return [geom]
    return [g for g in geom.geoms if g.geom_type == "Polygon"]


def dense(ring, step=0.05):
    """Points along the ring no more than step apart."""
    n = max(2, int(ring.length / step) + 1)
    return [ring.interpolate(ring.length * i / n) for i in range(n)]


def hausdorff(a, b):
    """Symmetric Hausdorff distance between two rings, measured along them."""
    return max(max(b.distance(p) for p in dense(a)), max(a.distance(p) for p in dense(b)))


def box_area(g):
    x0, y0, x1, y1 = g.bounds
    return (x1 - x0) * (y1 - y0)


def buffered(ring, d):
    return Polygon(ring).buffer(0).buffer(d, resolution=RES, join_style=1)


for case in json.load(sys.stdin):
    op = case["op"]
    if op == "offset":
        ref = parts(buffered(case["ring"], case["d"]))
        if not ref:
            print("inf 0")
            continue
        best = max(ref, key=box_area)
        res = Polygon(case["result"])
        print("%.9f %d" % (hausdorff(res.exterior, best.exterior), len(ref)))
    elif op == "partial":
        ring = case["ring"]
        result = case["result"][:-1]
        res = Polygon(case["result"])
        marked = set(case["marked"])
        # The drawing keeps coordinates to 0.01: points closer than that are the same.
        same = lambda p, q: abs(p[0] - q[0]) <= 0.006 and abs(p[1] - q[1]) <= 0.006
        on_ring = [any(same(p, q) for q in ring) for p in result]
        kept = all(any(same(ring[i], p) for p in result) for i in range(len(ring)) if i not in marked)
        boundary = buffered(ring, case["d"]).exterior
        far = 0.0
        for i, p in enumerate(result):
            if not on_ring[i]:
                far = max(far, boundary.distance(Point(p)))
        print("%d %d %.9f" % (1 if res.is_valid else 0, 1 if kept else 0, far))
    elif op == "union":
        ref = unary_union([buffered(r, case["d"]) for r in case["rings"]])
        got = unary_union([Polygon(r).buffer(0) for r in case["results"]])
        diff = abs(got.area - ref.area) / ref.area
        print("%.9f %d %d" % (diff, len(parts(ref)), len(case["results"])))
