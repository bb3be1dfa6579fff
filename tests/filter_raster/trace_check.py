#!/usr/bin/python3
"""Compares traced lines with potrace's outline of the same picture.
Each traced closed line must lie within the given distance (pixels) of one potrace
ring, and its area must be within perimeter x 1 pixel of that ring's area."""
import json
import subprocess
import sys

from shapely.geometry import LinearRing, Point, Polygon

pbm, lines_path, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
out = subprocess.run(['/usr/bin/potrace', '-b', 'geojson', '--alphamax', '0', '-o', '-', pbm],
                     check=True, capture_output=True).stdout
rings = []
for feature in json.loads(out)['features']:
    for ring in feature['geometry']['coordinates']:
        rings.append(LinearRing(ring))
assert rings, 'potrace found nothing'


def distance(a, b):
    """Largest distance from a point of one ring to the other ring, both ways, with
    the rings sampled every quarter pixel."""
    def far(p, q):
        n = max(int(p.length * 4), 1)
        return max(q.distance(p.interpolate(i * p.length / n)) for i in range(n + 1))
    return max(far(a, b), far(b, a))


failed = False
for row in open(lines_path):
    v = [float(t) for t in row.split()]
    pts = list(zip(v[0::2], v[1::2]))
    if len(pts) < 4:
        continue
    ours = LinearRing(pts)
    best = min(rings, key=lambda r: distance(ours, r))
    d = distance(ours, best)
    area, ref_area = Polygon(ours).area, Polygon(best).area
    if d > limit or abs(area - ref_area) > best.length * 1.0:
        print('line of %d points: distance %.2f, area %.1f against %.1f (perimeter %.1f)'
              % (len(pts), d, area, ref_area, best.length))
        failed = True
sys.exit(1 if failed else 0)
