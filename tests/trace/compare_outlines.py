#!/usr/bin/env python3
"""Compares our traced outlines with potrace's own GeoJSON and with drawn truths.

usage: compare_outlines.py ours.json potrace.geojson
ours.json: {"polygons": [{"outer": [[x, y], ...], "holes": [[[x, y], ...], ...]}, ...],
            "truths": [{"name": ..., "parts": [{"outer": ..., "holes": [...]}, ...]}, ...]}
Prints one line per finding; exits 1 on the first difference beyond the bounds.
"""
import json
import sys

from shapely.geometry import MultiLineString, MultiPolygon, Polygon, box
from shapely.ops import unary_union


def ring_lines(polys):
    lines = []
    for p in polys:
        lines.append(list(p.exterior.coords))
        lines.extend(list(r.coords) for r in p.interiors)
    return MultiLineString(lines)


def main():
    ours = json.load(open(sys.argv[1]))
    theirs = json.load(open(sys.argv[2]))
    mine = [Polygon(p["outer"], p["holes"]).buffer(0) for p in ours["polygons"]]
    ref = []
    for feature in theirs["features"]:
        g = feature["geometry"]
        polys = [g["coordinates"]] if g["type"] == "Polygon" else g["coordinates"]
        for c in polys:
            ref.append(Polygon(c[0], c[1:]).buffer(0))
    ok = True
    holes_mine = sum(len(p["holes"]) for p in ours["polygons"])
    holes_ref = sum(len(p.interiors) for p in ref)
    print("outlines", len(mine), len(ref), "holes", holes_mine, holes_ref)
    if len(mine) != len(ref) or holes_mine != holes_ref:
        ok = False
    a, b = unary_union(mine), unary_union(ref)
    diff = a.symmetric_difference(b).area / b.area
    haus = ring_lines(mine).hausdorff_distance(ring_lines(ref))
    print("potrace: area difference %.5f hausdorff %.3f" % (diff, haus))
    if diff > 0.005 or haus > 0.5:
        ok = False
    for t in ours.get("truths", []):
        truth = unary_union([Polygon(q["outer"], q["holes"]).buffer(0) for q in t["parts"]])
        window = box(*truth.buffer(3).bounds)
        part = [p.intersection(window) for p in mine]
        traced = unary_union([p for p in part if not p.is_empty])
        d = traced.symmetric_difference(truth).area / truth.area
        pieces = [p for p in mine if p.intersects(window)]
        truth_polys = list(truth.geoms) if truth.geom_type == "MultiPolygon" else [truth]
        h = ring_lines(pieces).hausdorff_distance(ring_lines(truth_polys))
        print("truth %s: area difference %.5f (areas %.1f traced, %.1f drawn) hausdorff %.3f" % (t["name"], d, traced.area, truth.area, h))
        if d > 0.01 or h > 1.5:
            ok = False
    sys.exit(0 if ok else 1)


main()
