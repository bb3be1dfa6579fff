#!/usr/bin/env python3
"""A new user's first hour, driven from outside: the run script's session
(stand-ins on free ports, a fresh run folder) on a virtual X server, the real
program on the xcb platform, input only through xdotool and the screen read
only with ImageMagick's `import -window root`.

  1. log in as the demo user, open a template from the data center: its
     shapes are on the screen;
  2. draw a rectangle with the mouse: it is on the screen before any zoom;
     undo: it is gone;
  3. save to the cloud, close the tab, reopen the design from the saved
     versions: the same shapes;
  4. cut to the stand-in cutter: the job that the recorder received, drawn
     by hp2xx, has the drawing's extent within 0.5 mm, and one knife-down
     stroke for each contour of the drawing (holes included), each at its
     place within 0.5 mm and before the contour that holds it;
  5. draw again and close the window: the unsaved-changes question comes,
     is answered, and the program ends within 5 s.

Each step leaves a screenshot in the output folder.

Usage: journey_test.py --source SOURCE_DIR --build BUILD_DIR --out FOLDER
"""
import argparse
import base64
import ctypes
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREEN = (1600, 900)


class StepFailed(Exception):
    pass


# Sanitizer builds run the program and the stand-ins several times slower:
# every wait allows that many times its time.
PATIENCE = float(os.environ.get("JOURNEY_PATIENCE", "1"))


def wait_for(what, predicate, timeout, interval=0.2):
    """predicate's first true value within timeout seconds, else StepFailed."""
    end = time.monotonic() + timeout * PATIENCE
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise StepFailed("timed out waiting for " + what)
        time.sleep(interval)


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


# --- the screen -------------------------------------------------------------

class Shot:
    """A screenshot as rows of RGB bytes."""

    def __init__(self, path):
        self.path = path
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                             stdout=subprocess.PIPE).stdout
        self.width, self.height = SCREEN
        self.raw = raw

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.raw[i], self.raw[i + 1], self.raw[i + 2]

    def count(self, box, match, step=1):
        """Pixels in box (x0, y0, x1, y1) for which match(r, g, b) holds."""
        x0, y0, x1, y1 = box
        n = 0
        for y in range(y0, y1, step):
            row = self.raw[3 * (y * self.width + x0):3 * (y * self.width + x1)]
            for i in range(0, len(row), 3 * step):
                if match(row[i], row[i + 1], row[i + 2]):
                    n += 1
        return n

    def differing(self, other, box, step=1):
        """Pixels in box that differ from the other shot's."""
        x0, y0, x1, y1 = box
        n = 0
        for y in range(y0, y1, step):
            a = self.raw[3 * (y * self.width + x0):3 * (y * self.width + x1)]
            b = other.raw[3 * (y * self.width + x0):3 * (y * self.width + x1)]
            if a == b:
                continue
            for i in range(0, len(a), 3 * step):
                if a[i:i + 3] != b[i:i + 3]:
                    n += 1
        return n


def dark(r, g, b):
    return r < 90 and g < 90 and b < 90


def ink(r, g, b):
    """A drawn line: dark, or a strong colour (the editor draws outlines in
    the colour of their cutting layer), not the grey and white of the page."""
    return dark(r, g, b) or max(r, g, b) - min(r, g, b) > 100


class Display:
    """Xvfb on a free display number."""

    def __init__(self, folder):
        number_file = os.path.join(folder, "display")
        with open(number_file, "w") as out:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                pass_fds=(out.fileno(),), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        number = wait_for("Xvfb", lambda: read_text(number_file).strip(), 20)
        self.name = ":" + number
        self.env = dict(os.environ, DISPLAY=self.name)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()

    def xdotool(self, *args):
        result = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=30)
        time.sleep(0.15)
        return result.stdout.decode().strip()

    def click(self, x, y, button=1, double=False):
        self.xdotool("mousemove", x, y)
        self.xdotool("click", *(["--repeat", "2", "--delay", "80"] if double else []), button)

    def drag(self, start, end, steps=8):
        self.xdotool("mousemove", start[0], start[1], "mousedown", 1)
        for k in range(1, steps + 1):
            self.xdotool("mousemove", start[0] + (end[0] - start[0]) * k // steps,
                         start[1] + (end[1] - start[1]) * k // steps)
        self.xdotool("mouseup", 1)

    def key(self, *keys):
        self.xdotool("key", "--delay", 60, *keys)

    def type(self, text):
        self.xdotool("type", "--delay", 40, text)

    def shot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True, timeout=30)
        return Shot(path)

    def windows(self, pid):
        """Visible top-level windows of a process: (id, name, x, y, w, h)."""
        found = []
        ids = self.xdotool("search", "--onlyvisible", "--pid", pid).split()
        for wid in ids:
            geometry = self.xdotool("getwindowgeometry", "--shell", wid)
            values = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
            name = self.xdotool("getwindowname", wid)
            if "WIDTH" in values:
                found.append((int(wid), name, int(values["X"]), int(values["Y"]), int(values["WIDTH"]),
                              int(values["HEIGHT"])))
        return found

    def window_named(self, pid, pattern):
        for window in self.windows(pid):
            if re.search(pattern, window[1]):
                return window
        return None

    def close_window(self, wid):
        """What a window manager does for the close button: WM_DELETE_WINDOW."""
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(self.name.encode())
        if not display:
            raise StepFailed("cannot open the display")
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = wid
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, wid, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
        x11.XCloseDisplay(display)


# --- the run script's session --------------------------------------------------

class Session:
    """scripts/run.sh on the display, with a fresh run folder and free ports."""

    def __init__(self, source, build, display, run_dir):
        self.run_dir = run_dir
        self.display = display
        # A runtime folder of its own: no program of another session shares its lock.
        runtime = os.path.join(run_dir, "runtime")
        env = dict(display.env, BUILD_DIR=build, DRAVO_RUN_DIR=run_dir, DRAVO_RUN_PREBUILT="1",
                   DRAVO_BACKEND_PORT="0", DRAVO_STORAGE_PORT="0", QT_QPA_PLATFORM="xcb", LANG="C.UTF-8",
                   XDG_RUNTIME_DIR=runtime)
        env.pop("WAYLAND_DISPLAY", None)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.output = open(os.path.join(run_dir, "run.out"), "w")
        self.process = subprocess.Popen(["bash", os.path.join(source, "scripts", "run.sh")], env=env,
                                        stdout=self.output, stderr=subprocess.STDOUT, start_new_session=True)
        text = wait_for("the session file", lambda: self.exited() or read_text(self.path("session.env")), 60)
        if not isinstance(text, str):
            raise StepFailed("run.sh ended early:\n" + read_text(self.path("run.out")))
        self.values = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        self.pid = int(self.values["PROGRAM_PID"])
        self.password = re.search(r"demo password: (\S+)", read_text(self.path("run.out"))).group(1)

    def path(self, name):
        return os.path.join(self.run_dir, name)

    def exited(self):
        return self.process.poll() is not None

    def program_running(self):
        try:
            os.kill(self.pid, 0)
        except ProcessLookupError:
            return False
        # A zombie has ended too.
        return "State:\tZ" not in read_text("/proc/%d/status" % self.pid)

    def requests(self, what):
        return read_text(self.path("requests.log")).count(what)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(5)
        self.output.close()


# --- what the drawing should measure ---------------------------------------------

def bezier_range(p0, p1, p2, p3, samples=200):
    xs, ys = [], []
    for k in range(samples + 1):
        t = k / samples
        u = 1 - t
        xs.append(u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0])
        ys.append(u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1])
    return min(xs), min(ys), max(xs), max(ys)


def drawing_contours(svg_text):
    """The box (x0, y0, x1, y1, mm, y down) of every sub-path of a template
    sheet's paths, in the order of the file (absolute M, L, C and Z commands
    in a viewBox of millimetres, as the seed draws)."""
    boxes = []
    for d in re.findall(r'\sd="([^"]*)"', svg_text):
        tokens = re.findall(r"[MLCZ]|-?[0-9.]+", d)
        i, command, point, box = 0, None, (0.0, 0.0), None

        def grow(x0, y0, x1, y1):
            return [min(box[0], x0), min(box[1], y0), max(box[2], x1), max(box[3], y1)]

        while i < len(tokens):
            if tokens[i] in "MLCZ":
                command = tokens[i]
                i += 1
                if command == "M" and box is not None:
                    boxes.append(tuple(box))
                    box = None
                continue
            numbers = [float(t) for t in tokens[i:i + (6 if command == "C" else 2)]]
            i += len(numbers)
            if command == "C":
                c1, c2, end = (numbers[0], numbers[1]), (numbers[2], numbers[3]), (numbers[4], numbers[5])
                box = grow(*bezier_range(point, c1, c2, end))
                point = end
            else:
                point = (numbers[0], numbers[1])
                if box is None:
                    box = [point[0], point[1], point[0], point[1]]
                box = grow(point[0], point[1], point[0], point[1])
        if box is not None:
            boxes.append(tuple(box))
    return boxes


def drawing_extent(svg_text):
    """Width and height in mm of the paths of a template sheet."""
    boxes = drawing_contours(svg_text)
    return (max(b[2] for b in boxes) - min(b[0] for b in boxes),
            max(b[3] for b in boxes) - min(b[1] for b in boxes))


def job_runs(plt_bytes, units_per_mm=1016 / 25.4):
    """Every knife-down stroke of an HPGL job, as its list of points in mm
    with y down (the job's own y runs up), read command by command."""
    runs, at, down = [], (0.0, 0.0), False
    for command in plt_bytes.decode("latin-1").split(";"):
        command = command.strip()
        name = command[:2]
        if name not in ("PU", "PD"):
            continue
        numbers = [float(v) for v in command[2:].split(",") if v.strip()]
        for k in range(0, len(numbers) - 1, 2):
            p = (numbers[k] / units_per_mm, -numbers[k + 1] / units_per_mm)
            if name == "PD":
                if not down:
                    runs.append([at])
                runs[-1].append(p)
                down = True
            else:
                down = False
            at = p
        if name == "PU":
            down = False
    return runs


def relative_boxes(boxes):
    """Boxes moved so that their common top-left corner is the origin."""
    x, y = min(b[0] for b in boxes), min(b[1] for b in boxes)
    return [(b[0] - x, b[1] - y, b[2] - x, b[3] - y) for b in boxes]


def compare_contours(drawn, runs, tolerance=0.5):
    """Matches every contour of the drawing with one stroke of the job whose
    box lies within tolerance of it; returns the problems found, none when
    the job cuts each contour once at its place and every contour lying in
    another before that one."""
    run_boxes = relative_boxes([(min(p[0] for p in r), min(p[1] for p in r),
                                 max(p[0] for p in r), max(p[1] for p in r)) for r in runs])
    drawn = relative_boxes(drawn)
    problems = []
    if len(run_boxes) != len(drawn):
        problems.append("the job has %d strokes, the drawing %d contours" % (len(run_boxes), len(drawn)))
    used, index_of = set(), {}
    for i, box in enumerate(drawn):
        match = next((k for k, b in enumerate(run_boxes) if k not in used
                      and all(abs(u - v) <= tolerance for u, v in zip(box, b))), None)
        if match is None:
            problems.append("no stroke at the contour %d (%.1f, %.1f)-(%.1f, %.1f)" % ((i,) + box))
            continue
        used.add(match)
        index_of[i] = match
    for i, inner in enumerate(drawn):
        for j, outer in enumerate(drawn):
            if i == j or i not in index_of or j not in index_of:
                continue
            if outer[0] < inner[0] and outer[1] < inner[1] and inner[2] < outer[2] and inner[3] < outer[3] \
                    and index_of[i] > index_of[j]:
                problems.append("the contour %d is cut after the contour %d that holds it" % (i, j))
    return problems


def template_svg(library, code):
    """The template's drawing as the back end serves it: SVG text, or a
    package of ten letters and the text in Base64."""
    with open(os.path.join(library, code + ".pdb"), encoding="utf-8") as f:
        body = f.read().strip()
    return body if body.startswith("<") else base64.b64decode(body[10:]).decode("utf-8")


# --- where things are in the 1350 x 750 window (window coordinates) ------------

LAYOUT = {
    "english": (1128, 461),          # log-in page: interface language
    "account": (1000, 230),
    "password": (1000, 290),
    "log_in": (1000, 350),
    "category": (432, 204),          # data center: first level's box
    "motorcycle": (292, 342),        # its third entry, a template without further levels
    "first_result": (789, 506),
    "saved_versions": (109, 135),    # left menu of the front end
    "first_saved": (320, 275),
    "to_data_center": (69, 40),      # editor's header
    "editor_header": (900, 40),      # an empty spot of it: gives the editor the keyboard
    "more_tools": (1303, 179),       # the lower tool row's overflow button
    "rectangle_tool": (1355, 220),   # its first entry
    "cutting": (393, 118),
    "first_tab_close": (199, 235),
    "canvas": (230, 262, 1340, 720),
    "canvas_left": (230, 262, 690, 720),  # left of where the model album opens  # most of the canvas; the front end's pages show under 1700 curve pixels here
    # plot dialog (dialog coordinates)
    "cutter_box": (266, 352),
    "cutter_entry": (257, 353),
    "plot": (1032, 609),
    "close_plot": (1118, 609),
    # cloud save dialog (dialog coordinates)
    "design_name": (270, 45),
    "save": (125, 104),
}
TEMPLATE_CODE = "DV1007"
# Curve pixels in the canvas box that show a template's pieces, and in its
# left part (the front end's pages show under 1700 and 1000).
CURVES_SHOWN = 2500
CURVES_SHOWN_LEFT = 1200
DESIGN_NAME = "journey design"


def curve_pixels(shot, box):
    """Drawn pixels that lie on neither a long horizontal nor a long vertical
    run: the template's curved outlines, not the page's frame or a rectangle."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    mask = []
    for y in range(y0, y1):
        row = shot.raw[3 * (y * shot.width + x0):3 * (y * shot.width + x1)]
        mask.append([ink(row[i], row[i + 1], row[i + 2]) for i in range(0, len(row), 3)])
    long_run = 30
    straight = [[False] * w for _ in range(h)]
    for y in range(h):
        x = 0
        while x < w:
            if mask[y][x]:
                end = x
                while end < w and mask[y][end]:
                    end += 1
                if end - x >= long_run:
                    for k in range(x, end):
                        straight[y][k] = True
                x = end
            else:
                x += 1
    for x in range(w):
        y = 0
        while y < h:
            if mask[y][x]:
                end = y
                while end < h and mask[end][x]:
                    end += 1
                if end - y >= long_run:
                    for k in range(y, end):
                        straight[k][x] = True
                y = end
            else:
                y += 1
    return sum(1 for y in range(h) for x in range(w) if mask[y][x] and not straight[y][x])


class Journey:
    def __init__(self, args):
        self.args = args
        self.out = args.out
        self.library = os.path.join(args.build, "servers", "backend", "library")
        self.results = []
        self.notes = []

    # -- helpers on the session --

    def at(self, name, origin=None):
        x, y = LAYOUT[name]
        ox, oy = origin if origin else self.origin
        return ox + x, oy + y

    def box(self, name):
        x0, y0, x1, y1 = LAYOUT[name]
        return (self.origin[0] + x0, self.origin[1] + y0, self.origin[0] + x1, self.origin[1] + y1)

    def click(self, name, origin=None, double=False):
        self.display.click(*self.at(name, origin), double=double)

    def shot(self, name):
        return self.display.shot(os.path.join(self.out, name + ".png"))

    def other_windows(self):
        return [w for w in self.display.windows(self.session.pid) if w[0] != self.main[0]]

    def wait_window(self, pattern, timeout=15):
        return wait_for("a window named " + pattern,
                        lambda: self.display.window_named(self.session.pid, pattern), timeout)

    def answer(self, window, key="Return"):
        self.display.xdotool("windowfocus", window[0])
        self.display.key(key)

    def wait_log(self, what, count=1, timeout=20):
        wait_for(what + " in the request log", lambda: self.session.requests(what) >= count, timeout)

    def focus_editor(self):
        # The editor lives in a child window of the front end's: a click
        # there, not a focus change of the top-level window, gives it the keys.
        self.click("editor_header")

    def draw_rectangle(self, start, end):
        self.click("more_tools")
        time.sleep(0.6)
        self.click("rectangle_tool")
        self.display.drag((self.origin[0] + start[0], self.origin[1] + start[1]),
                          (self.origin[0] + end[0], self.origin[1] + end[1]))
        time.sleep(0.8)

    def dismiss_dialogs(self):
        for window in self.other_windows():
            self.answer(window, "Escape")
        time.sleep(0.5)

    def stored_design(self):
        """The newest design file the storage stand-in keeps."""
        files = [p for p in glob.glob(os.path.join(self.session.path("storage"), "objects", "*"))]
        texts = [read_text(p) for p in sorted(files, key=os.path.getmtime)]
        texts = [t for t in texts if "<svg" in t]
        return texts[-1] if texts else ""

    # -- the steps --

    def refusal(self):
        """The program's refusal to start beside another one, as it logs it
        (naming the lock's place), else an empty text."""
        texts = [read_text(self.session.path("run.out"))]
        texts += [read_text(p) for p in glob.glob(os.path.join(self.session.path("data"), "**", "*.log"),
                                                  recursive=True)]
        for text in texts:
            found = re.search(r"Application is running!.*", text)
            if found:
                return found.group(0)
        return ""

    def step1_log_in_and_open_a_template(self):
        wait_for("common/getAdminParams in the request log",
                 lambda: self.refusal() or self.session.requests("common/getAdminParams") >= 1, 60)
        refused = self.refusal()
        if refused:
            raise StepFailed("the program refused to start: " + refused)
        self.main = wait_for("the program's window", lambda: max(
            self.display.windows(self.session.pid), key=lambda w: w[4] * w[5], default=None), 30)
        self.origin = (self.main[2], self.main[3])
        time.sleep(1.5)
        self.shot("step1-log-in")
        self.click("english")
        self.click("account")
        self.display.type("demo")
        self.click("password")
        self.display.type(self.session.password)
        self.click("log_in")
        self.wait_log("/api/user/index")
        time.sleep(2)
        self.click("category")
        time.sleep(1)
        self.click("motorcycle")
        self.wait_log("template_new/index")
        time.sleep(2)
        self.shot("step1-data-center")
        self.click("first_result", double=True)
        self.wait_log(TEMPLATE_CODE + ".pdb")
        time.sleep(3)
        shot = self.shot("step1-template")
        self.template_curves = curve_pixels(shot, self.box("canvas"))
        self.template_curves_left = curve_pixels(shot, self.box("canvas_left"))
        self.notes.append("step 1: %d pixels of curved outlines in the canvas" % self.template_curves)
        # The model album may open beside the drawing when its pictures come
        # first: then the left part of the canvas shows the shapes.
        if self.template_curves < CURVES_SHOWN and self.template_curves_left < CURVES_SHOWN_LEFT:
            raise StepFailed("the template's shapes are not on the screen (%d curve pixels in the canvas, %d in "
                             "its left part)" % (self.template_curves, self.template_curves_left))

    def step2_draw_and_undo(self):
        self.focus_editor()
        before = self.shot("step2-before")
        start, end = (400, 330), (640, 470)
        self.draw_rectangle(start, end)
        drawn = self.shot("step2-rectangle")
        box = (self.origin[0] + start[0] - 6, self.origin[1] + start[1] - 6,
               self.origin[0] + end[0] + 7, self.origin[1] + end[1] + 7)
        changed = drawn.differing(before, box)
        outline = 2 * ((end[0] - start[0]) + (end[1] - start[1]))
        self.notes.append("step 2: %d pixels changed by the rectangle (outline %d)" % (changed, outline))
        if changed < outline // 2:
            raise StepFailed("the rectangle is not on the screen before a zoom (%d pixels changed)" % changed)
        self.focus_editor()
        self.display.key("ctrl+z")
        time.sleep(1)
        undone = self.shot("step2-undone")
        left = undone.differing(before, box)
        self.notes.append("step 2: %d pixels differ from before the drawing after undo" % left)
        if left > outline // 10:
            raise StepFailed("after undo the rectangle is still on the screen (%d pixels differ)" % left)

    def step3_save_close_reopen(self):
        self.focus_editor()
        self.display.key("ctrl+s")
        dialog = self.wait_window("^SaveFile$")
        origin = (dialog[2], dialog[3])
        self.click("design_name", origin)
        self.display.type(DESIGN_NAME)
        self.click("save", origin)
        done = self.wait_window("^About$", 30)
        self.shot("step3-saved")
        self.answer(done)
        self.wait_log("template/saveNew")
        stored = self.stored_design()
        if not stored:
            raise StepFailed("the storage keeps no design")
        template = template_svg(self.library, TEMPLATE_CODE)
        shapes = len(re.findall(r"<path\b", template))
        kept = len(re.findall(r"<(path|rect|ellipse|circle|polygon|polyline|line)\b", stored))
        self.notes.append("step 3: the stored design has %d shapes, the template %d" % (kept, shapes))
        time.sleep(1)
        self.click("first_tab_close")
        time.sleep(1.5)
        # Saved to the cloud is saved: closing the tab asks nothing.
        asked = self.display.window_named(self.session.pid, "^Warning$")
        if asked:
            self.shot("step3-close-question")
            self.answer(asked)
            time.sleep(1)
        self.shot("step3-tab-closed")
        self.click("to_data_center")
        time.sleep(1.5)
        self.click("saved_versions")
        self.wait_log("template/myTemplateNew")
        time.sleep(1.5)
        self.shot("step3-saved-versions")
        opened = read_text(self.session.path("storage-requests.log")).count(".pdb")
        self.click("first_saved", double=True)
        wait_for("the design's download", lambda: read_text(
            self.session.path("storage-requests.log")).count(".pdb") > opened, 20)
        time.sleep(3)
        shot = self.shot("step3-reopened")
        # The saved design may open with the model album beside it: the
        # left part of the canvas is compared.
        curves = curve_pixels(shot, self.box("canvas_left"))
        self.notes.append("step 3: %d curve pixels left in the canvas after reopening (%d before)"
                          % (curves, self.template_curves_left))
        if asked:
            raise StepFailed("closing the tab after the cloud save asked whether to throw away unsaved changes "
                             "(step3-close-question.png)")
        if kept != shapes:
            raise StepFailed("the stored design has %d shapes, the template %d" % (kept, shapes))
        if curves < CURVES_SHOWN_LEFT or abs(curves - self.template_curves_left) > 0.1 * self.template_curves_left:
            raise StepFailed("the reopened design does not show the template's shapes (%d curve pixels, %d before)"
                             % (curves, self.template_curves_left))

    def step4_cut(self):
        jobs = self.session.values["JOBS_DIR"]
        known = set(os.listdir(jobs))
        self.focus_editor()
        self.click("cutting")
        dialog = wait_for("the cut dialog", lambda: self.display.window_named(self.session.pid, "^(Plot|Warning)$"), 15)
        if dialog[1] == "Warning":
            self.shot("step4-refused")
            raise StepFailed("the program answered the cut with a warning instead of the cut dialog "
                             "(step4-refused.png)")
        origin = (dialog[2], dialog[3])
        self.wait_log("user/printer_lists")
        time.sleep(1.5)
        self.click("cutter_box", origin)
        time.sleep(0.8)
        self.click("cutter_entry", origin)
        time.sleep(0.5)
        self.shot("step4-cut-dialog")
        self.click("plot", origin)
        question = self.wait_window("^Warning$")
        self.answer(question)
        report = wait_for("the recorded job", lambda: [n for n in os.listdir(jobs)
                                                        if n.endswith(".txt") and n not in known], 90)[0]
        text = read_text(os.path.join(jobs, report))
        size = re.search(r"Width\s+x\s+height:\s*([0-9.]+)\s*x\s*([0-9.]+)\s*mm", text)
        dpi = int(re.search(r"Resolution: (\d+) dpi", text).group(1))
        picture = os.path.join(jobs, report[:-4] + ".png")
        shutil.copy(picture, os.path.join(self.out, "step4-job.png"))
        width, height = png_size(picture)
        job = (float(size.group(1)), float(size.group(2)))
        sheet = template_svg(self.library, TEMPLATE_CODE)
        expected = drawing_extent(sheet)
        with open(os.path.join(jobs, report[:-4] + ".plt"), "rb") as f:
            runs = job_runs(f.read())
        contours = drawing_contours(sheet)
        self.notes.append("step 4: job %.2f x %.2f mm (picture %d x %d dots at %d dpi), drawing %.2f x %.2f mm; "
                          "%d strokes for %d contours"
                          % (job + (width, height, dpi) + expected + (len(runs), len(contours))))
        wait_for("the end of the transmission", lambda: [
            w for w in self.other_windows() if w[1] not in ("Plot", "Plotting Progress")], 30)
        self.shot("step4-sent")
        # The box that ends the job; answered until only the dialog is left.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            boxes = [w for w in self.other_windows() if w[1] not in ("Plot", "Plotting Progress")]
            if not boxes and not [w for w in self.other_windows() if w[1] == "Plotting Progress"]:
                break
            for box in boxes:
                self.answer(box)
            time.sleep(0.7)
        plot = self.display.window_named(self.session.pid, "^Plot$")
        if plot:
            self.click("close_plot", (plot[2], plot[3]))
        for drawn, wanted, dots in zip(job, expected, (width, height)):
            if abs(drawn - wanted) > 0.5:
                raise StepFailed("the job measures %.2f x %.2f mm, the drawing %.2f x %.2f mm" % (job + expected))
            if abs(dots * 25.4 / dpi - drawn) > 2 * 25.4 / dpi + 0.5:
                raise StepFailed("hp2xx's picture does not have the job's size")
        # Contour by contour: every hole of a piece is cut, at its place, before the piece.
        problems = compare_contours(contours, runs)
        if problems:
            raise StepFailed("the job does not cut the drawing: " + "; ".join(problems[:5]))

    def step5_close_with_unsaved_changes(self):
        self.focus_editor()
        self.draw_rectangle((420, 360), (600, 460))
        self.shot("step5-drawn")
        self.display.close_window(self.main[0])
        question = self.wait_window("^Warning$", 5)
        self.shot("step5-question")
        self.answer(question)
        asked = time.monotonic()
        try:
            wait_for("the program's end", lambda: not self.session.program_running(), 5, 0.1)
        except StepFailed:
            raise StepFailed("the program still runs 5 s after the question was answered")
        self.notes.append("step 5: the program ended %.1f s after the answer" % (time.monotonic() - asked))
        wait_for("the end of run.sh", lambda: self.session.exited(), 15)

    def run(self):
        os.makedirs(self.out, exist_ok=True)
        for name in os.listdir(self.out):
            if name.endswith(".png"):
                os.remove(os.path.join(self.out, name))
        work = tempfile.mkdtemp(prefix="dravo-journey-")
        self.display = Display(work)
        self.session = None
        try:
            self.session = Session(self.args.source, self.args.build, self.display, os.path.join(work, "run"))
            steps = [self.step1_log_in_and_open_a_template, self.step2_draw_and_undo, self.step3_save_close_reopen,
                     self.step4_cut, self.step5_close_with_unsaved_changes]
            for number, step in enumerate(steps, start=1):
                started = time.monotonic()
                try:
                    step()
                    self.results.append((number, True, ""))
                except Exception as failure:  # each step reports, the next one still runs
                    self.results.append((number, False, "%s: %s" % (type(failure).__name__, failure)))
                    try:
                        self.shot("step%d-failed" % number)
                        self.dismiss_dialogs()
                    except Exception:
                        pass
                print("step %d: %s (%.1f s)" % (number, "passed" if self.results[-1][1] else
                                                 "FAILED: " + self.results[-1][2], time.monotonic() - started),
                      flush=True)
                if number == 1 and not hasattr(self, "main"):
                    break
        finally:
            if self.session:
                self.session.stop()
                for name in ("run.out", "requests.log", "storage-requests.log", "cutter.out"):
                    if os.path.exists(self.session.path(name)):
                        shutil.copy(self.session.path(name), os.path.join(self.out, name))
            self.display.stop()
            shutil.rmtree(work, ignore_errors=True)
        for note in self.notes:
            print(note)
        passed = sum(1 for r in self.results if r[1])
        failed = 5 - passed
        print("screenshots in " + self.out)
        print("%d passed, %d failed" % (passed, failed))
        return 0 if failed == 0 else 1


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import", "convert", "socat", "hp2xx"):
        if not shutil.which(tool):
            print("needs %s" % tool)
            return 1
    return Journey(args).run()


if __name__ == "__main__":
    sys.exit(main())
