"""Reference areas for the boolean-operation tests, computed by shapely.

Reads JSON from stdin: a list of cases, each {"op": "union"|"difference",
"subjects": [[outer, hole, ...], ...], "clips": [[outer, hole, ...], ...]}
with rings as lists of [x, y]. Writes one line per case: area, number of
holes and number of pieces of the result.
"""
import json
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union


def shape(rings):
    return Polygon(rings[0], rings[1:]).buffer(0)


def parts(geom):
    if geom.is_empty:
        return []
    if geom.geom_type == "Polygon":
        return [geom]
    return [g for g in geom.geoms if g.geom_type == "Polygon"]


for case in json.load(sys.stdin):
    result = unary_union([shape(s) for s in case["subjects"]])
    if case["op"] == "difference" and case["clips"]:
        result = result.difference(unary_union([shape(c) for c in case["clips"]]))
    polys = parts(result)
    holes = sum(len(p.interiors) for p in polys)
    print("%.9f %d %d" % (result.area, holes, len(polys)))
