#!/usr/bin/env python3
"""Draws the toolbar pictures as SVG and renders them to PNG with rsvg-convert.

Run from this folder after changing a drawing: ./generate.py
"""
import os
import subprocess

INK = "#2b4c7e"
ACCENT = "#d9534f"


def icon(body, size=32):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 32 32">'
            f'<g fill="none" stroke="{INK}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">'
            f'{body}</g></svg>')


def label(text, size=12, colour=INK):
    return (f'<text x="16" y="21" font-family="DejaVu Sans" font-weight="bold" font-size="{size}" '
            f'text-anchor="middle" fill="{colour}" stroke="none">{text}</text>')


RECT = '<rect x="6" y="8" width="20" height="16"/>'
ARROW_R = '<path d="M8 16h16M18 10l6 6-6 6"/>'

ICONS = {
    "fileopen": '<path d="M4 10h9l2 3h13v13H4z"/>',
    "share": '<circle cx="9" cy="16" r="3"/><circle cx="23" cy="9" r="3"/><circle cx="23" cy="23" r="3"/>'
             '<path d="M12 15l8-5M12 17l8 5"/>',
    "color": '<circle cx="16" cy="16" r="11"/><circle cx="12" cy="12" r="2" fill="#e33"/>'
             '<circle cx="20" cy="12" r="2" fill="#3a3"/><circle cx="16" cy="21" r="2" fill="#33e"/>',
    "fileexp": '<path d="M8 4h12l4 4v20H8z"/><path d="M12 18h12M20 14l4 4-4 4"/>',
    "filesave": '<path d="M5 5h18l4 4v18H5z"/><rect x="10" y="5" width="10" height="7"/><rect x="9" y="17" width="14" height="10"/>',
    "note": '<path d="M7 5h18v22H7z"/><path d="M11 11h10M11 16h10M11 21h6"/>',
    "plotter": '<rect x="3" y="11" width="26" height="10"/><path d="M16 21v6M13 27h6"/><path d="M9 16h3" stroke="' + ACCENT + '"/>',
    "print": '<rect x="5" y="12" width="22" height="10"/><path d="M10 12V5h12v7M10 20h12v7H10z"/>',
    "refresh": '<path d="M25 16a9 9 0 1 1-3-6.7"/><path d="M23 4v6h-6"/>',
    "fillcolor": '<path d="M8 14l8-8 9 9-8 8z" fill="#9cf"/><path d="M25 19c2 3 2 5 0 5s-2-2 0-5"/>',
    "editcopy": '<rect x="5" y="5" width="14" height="16"/><rect x="12" y="11" width="14" height="16"/>',
    "delete": '<path d="M7 9h18M12 9V5h8v4M9 9l2 18h10l2-18"/>',
    "mirror": '<path d="M16 4v24" stroke-dasharray="3 3"/><path d="M13 8L5 24h8z"/><path d="M19 8l8 16h-8z"/>',
    "editundo": '<path d="M10 12h11a6 6 0 0 1 0 12h-8"/><path d="M14 7l-5 5 5 5"/>',
    "editredo": '<path d="M22 12H11a6 6 0 0 0 0 12h8"/><path d="M18 7l5 5-5 5"/>',
    "ruler": '<rect x="3" y="11" width="26" height="10"/><path d="M8 11v4M13 11v6M18 11v4M23 11v6"/>',
    "del_ruler": '<rect x="3" y="11" width="26" height="10"/><path d="M8 11v4M13 11v6M18 11v4M23 11v6"/>'
                 '<path d="M6 6l20 20" stroke="' + ACCENT + '"/>',
    "scale": '<rect x="5" y="13" width="14" height="14"/><path d="M13 5h14v14" stroke-dasharray="3 2"/><path d="M17 15l8-8M20 7h5v5"/>',
    "drawtext": label("A", 20),
    "lefttop": '<path d="M5 5v22M5 5h22"/><rect x="8" y="8" width="10" height="8"/>',
    "ImageContour": '<path d="M4 24l8-10 6 7 4-4 6 7z"/><circle cx="22" cy="9" r="3"/>',
    "vectorengine": '<path d="M5 25C10 5 22 5 27 25"/><rect x="3" y="23" width="4" height="4"/><rect x="25" y="23" width="4" height="4"/>',
    "tearline": '<path d="M4 16h24" stroke-dasharray="4 3"/><path d="M10 8l4 4M22 24l-4-4"/>',
    "printimage": '<rect x="5" y="12" width="22" height="10"/><path d="M10 12V5h12v7"/><path d="M11 27l4-5 3 3 3-3 2 5z"/>',
    "leftbottom": '<path d="M5 5v22h22"/><rect x="8" y="16" width="10" height="8"/>',
    "nestkit": '<path d="M4 4h12v10H4zM18 4h10v16H18zM4 16h12v12H4zM18 22h10v6H18z"/>',
    "del_feature": '<path d="M5 22l6-12 6 12 6-12"/><path d="M20 20l8 8M28 20l-8 8" stroke="' + ACCENT + '"/>',
    "group": '<rect x="3" y="3" width="26" height="26" stroke-dasharray="3 2"/><rect x="7" y="7" width="9" height="9"/><circle cx="21" cy="21" r="5"/>',
    "ungroup": '<rect x="4" y="4" width="11" height="11"/><circle cx="22" cy="22" r="6"/>',
    "split": '<rect x="4" y="8" width="24" height="16"/><path d="M16 4v24" stroke="' + ACCENT + '"/>',
    "merge": '<path d="M5 9h13v5h9v13H14v-5H5z"/>',
    "orientation": '<path d="M6 16a10 10 0 0 1 18-6"/><path d="M24 4v6h-6"/><path d="M26 16a10 10 0 0 1-18 6"/>',
    "drawrect": '<rect x="5" y="8" width="22" height="16"/>',
    "drawcircle": '<circle cx="16" cy="16" r="11"/>',
    "drawellipse": '<ellipse cx="16" cy="16" rx="13" ry="8"/>',
    "drawimage": '<rect x="4" y="6" width="24" height="20"/><path d="M4 22l7-7 5 5 4-4 8 8"/><circle cx="21" cy="12" r="2"/>',
    "canvas": '<rect x="4" y="4" width="24" height="24"/><path d="M4 10h24M10 4v24"/>',
    "autogroup": '<rect x="3" y="3" width="26" height="26" stroke-dasharray="3 2"/>' + label("A", 12),
    "modelalbum": '<rect x="4" y="6" width="24" height="20"/><path d="M4 12h24M10 6v20"/>',
    "template": '<path d="M6 26L16 6l10 20z"/><path d="M11 18h10" stroke-dasharray="2 2"/>',
    "expandall": '<rect x="10" y="10" width="12" height="12"/><rect x="5" y="5" width="22" height="22" stroke-dasharray="3 2"/>',
    "expandsome": '<rect x="10" y="10" width="12" height="12"/><path d="M5 5h22v8" stroke-dasharray="3 2"/>',
    "movepoint": '<path d="M5 25L16 8l11 17"/><rect x="13" y="5" width="6" height="6" fill="' + ACCENT + '"/>',
    "drawpath": '<path d="M5 26C8 10 22 22 27 6"/><path d="M24 4l4 4-3 3-4-4z"/>',
    "cut_curve": '<circle cx="9" cy="23" r="4"/><circle cx="23" cy="23" r="4"/><path d="M11 20L24 5M21 20L8 5"/>',
    "delpoints": '<path d="M5 24L16 8l11 16"/><path d="M13 5l6 6M19 5l-6 6" stroke="' + ACCENT + '"/>',
    "addpoint": '<path d="M5 24L16 8l11 16"/><path d="M16 3v10M11 8h10" stroke="#3a3"/>',
    "drawline": '<path d="M5 27L27 5"/>',
    "drawpolyline": '<path d="M4 26l7-14 8 9 9-16"/>',
    "drawpolygon": '<path d="M16 4l12 9-5 14H9L4 13z"/>',
    "aligntop": '<path d="M4 5h24"/><rect x="7" y="8" width="7" height="18"/><rect x="18" y="8" width="7" height="10"/>',
    "alignbottom": '<path d="M4 27h24"/><rect x="7" y="6" width="7" height="18"/><rect x="18" y="14" width="7" height="10"/>',
    "alignleft": '<path d="M5 4v24"/><rect x="8" y="7" width="18" height="7"/><rect x="8" y="18" width="10" height="7"/>',
    "alignright": '<path d="M27 4v24"/><rect x="6" y="7" width="18" height="7"/><rect x="14" y="18" width="10" height="7"/>',
    "alignmidver": '<path d="M16 3v26"/><rect x="7" y="7" width="18" height="7"/><rect x="11" y="18" width="10" height="7"/>',
    "alignmidhor": '<path d="M3 16h26"/><rect x="7" y="7" width="7" height="18"/><rect x="18" y="11" width="7" height="10"/>',
    "alignsamespacehor": '<rect x="3" y="10" width="6" height="12"/><rect x="13" y="10" width="6" height="12"/><rect x="23" y="10" width="6" height="12"/>',
    "alignsamespacever": '<rect x="10" y="3" width="12" height="6"/><rect x="10" y="13" width="12" height="6"/><rect x="10" y="23" width="12" height="6"/>',
    "alignsamewidth": '<rect x="6" y="5" width="20" height="8"/><rect x="6" y="19" width="20" height="8"/>',
    "alignsameheight": '<rect x="5" y="6" width="8" height="20"/><rect x="19" y="6" width="8" height="20"/>',
    "alignsamesize": '<rect x="4" y="9" width="11" height="14"/><rect x="17" y="9" width="11" height="14"/>',
    "showrule": '<path d="M4 4h24v6H10v18H4z"/><path d="M14 4v3M19 4v3M24 4v3M4 14h3M4 19h3M4 24h3"/>',
    "showgrid": '<rect x="4" y="4" width="24" height="24"/><path d="M12 4v24M20 4v24M4 12h24M4 20h24"/>',
    "lock": '<rect x="7" y="14" width="18" height="13"/><path d="M11 14V9a5 5 0 0 1 10 0v5"/>',
    "unlock": '<rect x="7" y="14" width="18" height="13"/><path d="M11 14V9a5 5 0 0 1 10 0"/>',
    "textbold": label("B", 20),
    "textitalic": '<text x="16" y="23" font-family="DejaVu Serif" font-style="italic" font-size="20" text-anchor="middle" fill="' + INK + '" stroke="none">I</text>',
    "textunder": label("U", 18) + '<path d="M9 27h14"/>',
    "editclear": '<path d="M6 22l10-14 10 10-8 8h-8z"/><path d="M12 14l8 8"/>',
    "editpaste": '<rect x="6" y="6" width="16" height="21"/><rect x="11" y="3" width="6" height="5"/><rect x="14" y="14" width="13" height="14"/>',
    # The colour buttons paint their colour bar at (0, 20) themselves.
    "textcolor": label("A", 16),
    "linecolor": '<path d="M5 17L25 5"/>',
}


def strip_picture(rows, draw):
    """A 100-pixel-wide picture of 20-pixel rows; draw(i, y) gives row i's drawing at centre y."""
    body = ''.join(draw(i, 20 * i + 10) for i in range(rows))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="100" height="{20 * rows}">'
            f'<rect width="100" height="{20 * rows}" fill="white"/>{body}</svg>')


# Rows stand for the widths 0..8 and for the dash patterns of the style commands.
DASHES = ["", "18 8 10 10", "4 4", "12 5 5 5 8 8", "12 5 5 5 5 5 8 8", "18 28", "18 10 10 10", "18 6 14 14",
          "12 12 8 8", "14 8 14 8", "10 12", "10 8", "4 2", "2 3", "1 2"]


def width_row(i, y):
    w = max(i, 0.5)
    return (f'<line x1="8" y1="{y}" x2="70" y2="{y}" stroke="black" stroke-width="{w}"/>'
            f'<text x="92" y="{y + 4}" font-family="DejaVu Sans" font-size="11" text-anchor="end">{i}</text>')


def dash_row(i, y):
    dash = f' stroke-dasharray="{DASHES[i]}"' if DASHES[i] else ''
    return f'<line x1="6" y1="{y}" x2="94" y2="{y}" stroke="black" stroke-width="2"{dash}/>'


def render(name, svg):
    path = f"{name}.svg"
    with open(path, "w") as f:
        f.write(svg)
    subprocess.run(["rsvg-convert", "-o", f"{name}.png", path], check=True)
    os.remove(path)


def main():
    for name, body in ICONS.items():
        render(name, icon(body))
    render("linewidth", strip_picture(9, width_row))
    render("linetype", strip_picture(len(DASHES), dash_row))


if __name__ == "__main__":
    main()
