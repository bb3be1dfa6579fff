#!/usr/bin/env python3
"""Draws the stand-in's template library: film sheets for a 1500 mm roll (its width down the page) with
the pieces of a vehicle front, their thumbnails and album pictures, the
templates' drawing files and the placeholder picture, and a manifest that
dravo-backend --library FOLDER loads into an empty library.

Usage: seed_library.py FOLDER
"""
import json
import math
import os
import random
import subprocess
import sys

ROLL = 1500.0  # mm

# Makes and models are made up for the project. Levels: type, brand, series,
# model, year, submodel; each in zh, en, ko. A brand starts with its index
# letter and a "-".
CAR = ("轿车", "Car", "승용차")
SUV = ("越野车", "SUV", "SUV")
BIKE = ("摩托车", "Motorcycle", "오토바이")
VAN = ("厢式车", "Van", "밴")
BORVIK = ("B-博维克", "B-Borvik", "B-보르빅")
LUMEO = ("L-卢美欧", "L-Lumeo", "L-루메오")
TORVANE = ("T-托万", "T-Torvane", "T-토르반")
MERCAN = ("M-梅尔坎", "M-Mercan", "M-메르칸")


def same(text):
    return (text, text, text)


TEMPLATES = [
    # code, levels, step, names
    ("DV1001", [CAR, BORVIK, ("阿斯特", "Aster", "아스터"), same("KX-5"), same("2022"), None], 5),
    ("DV1002", [CAR, BORVIK, ("阿斯特", "Aster", "아스터"), same("KX-7"), same("2023"),
                ("运动版", "Sport", "스포츠")], 5),
    ("DV1003", [CAR, LUMEO, ("纳拉", "Nara", "나라"), same("N1"), same("2021"), None], 5),
    ("DV1004", [CAR, LUMEO, ("纳拉", "Nara", "나라"), same("N2"), None, None], 5),
    ("DV1005", [SUV, TORVANE, ("岭", "Ridge", "리지"), same("R5"), same("2024"), None], 5),
    ("DV1006", [SUV, TORVANE, ("岭", "Ridge", "리지"), same("R5"), same("2020"), None], 5),
    ("DV1007", [BIKE, None, None, None, None, None], 5),
    ("DV1008", [VAN, MERCAN, ("货郎", "Hauler", "하울러"), same("H1"), same("2025"), None], 0),
]
LEVELS = ["type", "brand", "series", "model", "year", "submodel"]


def along_the_roll(point):
    """The pieces are laid out across the roll's width first; the sheet is
    turned a quarter so the roll's width runs down the page, as the editor's
    page and the cutter take it."""
    return (point[1] + 40, ROLL - point[0])


def smooth_closed(points):
    """A closed path through the points, Catmull-Rom turned into cubic Béziers."""
    points = [along_the_roll(p) for p in points]
    n = len(points)
    d = ["M %.2f %.2f" % points[0]]
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append("C %.2f %.2f %.2f %.2f %.2f %.2f" % (c1 + c2 + p2))
    return " ".join(d) + " Z"


def ellipse(cx, cy, rx, ry, steps=8):
    return smooth_closed([(cx + rx * math.cos(2 * math.pi * k / steps), cy + ry * math.sin(2 * math.pi * k / steps))
                          for k in range(steps)])


def bonnet(x, y, w, h, bulge):
    pts = [(x + 0.08 * w, y), (x + 0.5 * w, y - bulge), (x + 0.92 * w, y), (x + w, y + 0.55 * h),
           (x + 0.9 * w, y + h), (x + 0.5 * w, y + h + bulge * 0.5), (x + 0.1 * w, y + h), (x, y + 0.55 * h)]
    return smooth_closed(pts)


def band(x, y, w, h):
    pts = [(x, y + 0.3 * h), (x + 0.25 * w, y), (x + 0.75 * w, y), (x + w, y + 0.3 * h),
           (x + 0.95 * w, y + h), (x + 0.5 * w, y + 0.85 * h), (x + 0.05 * w, y + h)]
    return smooth_closed(pts)


def fender(x, y, w, h, mirror):
    pts = [(0, 0), (0.6, -0.05), (1.0, 0.2), (0.95, 0.7), (0.7, 1.0), (0.45, 0.7), (0.2, 0.75), (0.02, 0.5)]
    if mirror:
        pts = [(1 - px, py) for px, py in pts]
    return smooth_closed([(x + px * w, y + py * h) for px, py in pts])


def drawing(index):
    """The sheet's SVG text: pieces of the front in mm with position ids."""
    rnd = random.Random(index)
    pieces = []
    w = 1300 + 20 * index
    pieces.append(("bonnet", bonnet(60, 60, w * 0.9, 820, 40 + 5 * index),
                   [ellipse(60 + w * 0.9 * f, 160, 9, 5) for f in (0.35, 0.65)]))
    bumper_y = 1000
    pieces.append(("bumper", band(40, bumper_y, ROLL - 80, 360),
                   [ellipse(40 + (ROLL - 80) * f, bumper_y + 150, 11, 11) for f in (0.15, 0.35, 0.65, 0.85)]))
    fy = 1450
    pieces.append(("fender_left", fender(40, fy, 640, 520, False), []))
    pieces.append(("fender_right", fender(760, fy, 640, 520, True), []))
    cy = 2060
    for k, name in enumerate(("mirror_left", "mirror_right")):
        pieces.append((name, smooth_closed([(60 + 320 * k + px * 260, cy + py * 170)
                                            for px, py in ((0, 0.5), (0.3, 0), (0.9, 0.1), (1, 0.6), (0.6, 1), (0.1, 0.9))]),
                       []))
    for k in range(4):
        pieces.append(("handle_cup_%d" % (k + 1), ellipse(780 + 180 * k, cy + 80, 75, 40 + rnd.randint(0, 6)), []))
    height = 2300
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="%dmm" height="%dmm" viewBox="0 0 %d %d">'
           % (height, ROLL, height, ROLL)]
    # A piece and its holes are one path, as a cutter takes a piece: holes
    # drawn apart would count as pieces lying on it.
    for number, (name, outline, holes) in enumerate(pieces, start=1):
        out.append('  <path id="%s" position_id="%d" fill="none" stroke="#000" stroke-width="1.5" d="%s"/>'
                   % (name, number, " ".join([outline] + holes)))
    out.append("</svg>")
    return "\n".join(out) + "\n", height


def library_file(svg_text):
    """A template's ".pdb" file as the library tool writes it for the data
    center: the drawing's SVG text followed by a line end (no package letters,
    no Base64); the editor opens the body as SVG text."""
    return svg_text + "\n"


def render(svg_text, path, width):
    subprocess.run(["rsvg-convert", "-w", str(width), "-o", path], input=svg_text.encode("utf-8"), check=True)


def picture(svg_text, background, crop_length):
    """An album picture: the sheet on a coloured ground, part of it in view."""
    body = svg_text.split("\n", 2)[2].rsplit("</svg>", 1)[0]
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400" viewBox="0 0 %d %d">'
            '<rect width="100%%" height="100%%" fill="%s"/>%s</svg>' % (crop_length, ROLL, background, body))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files, records = [], []
    for index, (code, levels, step) in enumerate(TEMPLATES):
        svg_text, _ = drawing(index)
        with open(os.path.join(folder, code + ".pdb"), "w", encoding="utf-8", newline="\n") as out:
            out.write(library_file(svg_text))
        render(svg_text, os.path.join(folder, code + ".png"), 300)
        render(picture(svg_text, "#dfe8f5", 1400), os.path.join(folder, code + "_album1.png"), 600)
        render(picture(svg_text, "#f5eadf", 2300), os.path.join(folder, code + "_album2.png"), 600)
        files += [code + ".pdb", code + ".png", code + "_album1.png", code + "_album2.png"]
        record = {"code": code, "step": step, "area": "%.2f" % (1.6 + 0.07 * index)}
        for level, values in zip(LEVELS, levels):
            for lang in range(3):
                record["%s%d" % (level, lang + 1)] = values[lang] if values else ""
        for lang in range(3):
            parts = [values[lang] for values in levels if values]
            if len(parts) > 1:
                parts[1] = parts[1][2:]
            record["name%d" % (lang + 1)] = " ".join(parts[1:] or parts)
        records.append(record)
    placeholder = ('<svg xmlns="http://www.w3.org/2000/svg" width="230" height="230">'
                   '<rect width="230" height="230" fill="#e6e6e6"/>'
                   '<path d="M60 150 L100 100 L130 135 L150 115 L175 150 Z" fill="#b0b0b0"/>'
                   '<circle cx="150" cy="80" r="14" fill="#b0b0b0"/></svg>')
    render(placeholder, os.path.join(folder, "wutu.png"), 230)
    files.append("wutu.png")
    with open(os.path.join(folder, "manifest.json"), "w", encoding="utf-8") as out:
        json.dump({"templates": records, "files": files}, out, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
