#!/usr/bin/env python3
"""Fails on an include that runs against the layer order of the tree.

svg/context <- geometry <- svg <- edit <- app, with plot, nesting, cloud,
dialogs, qml, trace above, shell and dravo on top; filter/ stands alone and
nothing but tests and benchmarks reach into servers/ or filter/; no stand-in
server includes another one's folder.
"""
import os
import re
import sys

# folder -> the folders its headers and sources may include besides its own
BELOW = {
    "svg/context": set(),
    "geometry": {"svg/context"},
    "svg": {"svg/context", "geometry"},
    "edit": {"svg/context", "geometry", "svg"},
    "app": {"svg/context", "geometry", "svg", "edit"},
}
PROGRAM = set(BELOW)
UPPER = ["trace", "cloud", "plot", "nesting", "dialogs", "qml"]
for name in UPPER:
    BELOW[name] = PROGRAM | {"trace", "cloud"} - {name}
BELOW["shell"] = PROGRAM | set(UPPER)
BELOW["dravo"] = BELOW["shell"] | {"shell"}
BELOW["filter"] = set()
for name in ("servers/backend", "servers/storage", "servers/nesting"):
    BELOW[name] = PROGRAM | {"nesting", "servers/common"}
BELOW["servers/common"] = set()
BELOW["tests"] = None  # anything
BELOW["bench"] = None

# Includes that predate the check, each with its reason; the list only shrinks.
KNOWN = {
    # The main window and the canvas's save reach the back end directly.
    ("app/CSVGViewSave.cpp", "cloud"),
    ("app/CMainFrame.cpp", "cloud"),
    ("app/CMainFrameUploads.cpp", "cloud"),
    ("app/CMainFrameAccount.cpp", "cloud"),
    # Split out of the main window's account and album files.
    ("app/ModelAlbumPanel.cpp", "cloud"),
    ("app/DesignDownload.cpp", "cloud"),
    ("app/TutorialVideos.cpp", "cloud"),
    # The canvas's trace command hands outlines and pictures through.
    ("app/CSVGViewTrace.cpp", "trace"),
    ("app/ImageTraceDialogFactory.h", "trace"),
}

FOLDERS = sorted((f for f in BELOW), key=len, reverse=True)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(path):
    for f in FOLDERS:
        if path == f or path.startswith(f + "/"):
            return f
    return None


def main(root):
    bad = []
    tops = sorted({f.split("/")[0] for f in BELOW})
    for top in tops:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            for name in filenames:
                if not name.endswith((".h", ".hpp", ".cpp", ".c")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root)
                src = folder_of(path)
                allowed = BELOW[src]
                if allowed is None:
                    continue
                with open(os.path.join(root, path), errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or "/" not in m.group(1):
                            continue
                        dst = folder_of(m.group(1))
                        if dst is None or dst == src or dst in allowed:
                            continue
                        if (path, dst) in KNOWN:
                            continue
                        bad.append(f"{path}:{number}: {src} includes {m.group(1)} ({dst} is not below it)")
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
