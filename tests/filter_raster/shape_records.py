"""Reads the records the raster tests write for the shapely checks: one record
a line, a letter and its numbers. 'R' lines are closed rings of x y pairs."""
from collections import defaultdict


def read_records(path):
    """The numbers of each letter's records, in file order."""
    records = defaultdict(list)
    for line in open(path):
        parts = line.split()
        if parts:
            records[parts[0]].append([float(v) for v in parts[1:]])
    return records


def rings_of(records):
    return [list(zip(vals[0::2], vals[1::2])) for vals in records['R']]
