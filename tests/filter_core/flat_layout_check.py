#!/usr/bin/env python3
"""Checks a FLAT stream against the record layout, independently of the C++ reader.

Usage: flat_layout_check.py FILE EXPECTATIONS
EXPECTATIONS is a JSON file: {"layers": [[id, prior, color, name], ...],
"tree": nested list of [type, layer, name, children|[x, y]]}.
"""
import json
import struct
import sys


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def text(buf, off, units):
    raw = buf[off:off + 2 * units]
    s = raw.decode("utf-16-le")
    return s.split("\0", 1)[0]


def check_graph(buf, off, end, want):
    tag, typ, size = struct.unpack_from("<4sII", buf, off)
    if tag != b"FLAT":
        fail(f"no tag at {off}")
    if off + size > end:
        fail(f"record at {off} runs past its parent")
    wtype, wlayer, wname, rest = want
    if typ != wtype:
        fail(f"type {typ} at {off}, want {wtype}")
    layer, = struct.unpack_from("<I", buf, off + 16)
    if layer != wlayer:
        fail(f"layer {layer} at {off}, want {wlayer}")
    name = text(buf, off + 876, 256)
    if name != wname:
        fail(f"name {name!r} at {off}, want {wname!r}")
    angles = struct.unpack_from("<4d", buf, off + 72)
    if angles != (0.0, 999999.0, 999999.0, 999999.0):
        fail(f"NestAngle {angles} at {off}")
    prio, = struct.unpack_from("<I", buf, off + 104)
    if prio != 30:
        fail(f"NestPriority {prio} at {off}")
    path_tail = buf[off + 1388 + 512: off + 1388 + 520]
    if path_tail != b"\0" * 8:
        fail("GraphPathName's last four units are not zero")
    pathopt, = struct.unpack_from("<I", buf, off + 2420)
    if pathopt != 1:
        fail(f"enablePathOpt {pathopt} at {off}")
    if typ == 10:
        if size < 2432:
            fail("group too small")
        pos = off + 2432
        for child in rest:
            pos = check_graph(buf, pos, off + size, child)
        if pos != off + size:
            fail(f"group at {off}: members end at {pos}, record at {off + size}")
    elif typ == 7:
        if size != 2464:
            fail(f"dot size {size}")
        x, y, z, strength = struct.unpack_from("<3dI", buf, off + 2424)
        if [x, y] != rest or strength != 10000:
            fail(f"dot at {off}: {(x, y, strength)} want {rest}")
    return off + size


def main():
    buf = open(sys.argv[1], "rb").read()
    want = json.load(open(sys.argv[2]))
    tag, zero1, total, zero2 = struct.unpack_from("<4sIII", buf, 0)
    if tag != b"FLAT" or zero1 or zero2 or total != len(buf):
        fail(f"header {tag} {zero1} {total} {zero2} for {len(buf)} bytes")
    off = 16
    for lid, prior, color, name in want["layers"]:
        ltag, ltype, lsize = struct.unpack_from("<4sII", buf, off)
        if ltag != b"FLAT" or ltype != 1 or lsize != 1088:
            fail(f"layer record at {off}: {ltag} {ltype} {lsize}")
        got = struct.unpack_from("<IIIII", buf, off + 16)
        if got[0] != lid or got[4] != prior or got[3] != color:
            fail(f"layer at {off}: {got}")
        if text(buf, off + 264, 256) != name:
            fail(f"layer name at {off}")
        en = [struct.unpack_from("<I", buf, off + o)[0] for o in (112, 116, 132, 136, 776)]
        if any(v not in (0, 1) for v in en):
            fail(f"enable words {en}")
        off += 1088
    end = check_graph(buf, off, len(buf), want["tree"])
    if end != len(buf):
        fail(f"stream ends at {end} of {len(buf)}")
    print("OK")


main()
