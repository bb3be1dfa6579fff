#!/usr/bin/env python3
"""Fails on an include that runs against the layer order of the tree, and on a
class with more member functions than the budget.

The program, bottom to top (each layer may include the ones below it):
  svg/context <- geometry <- svg <- edit <- app <- plot, nesting, dialogs, qml
  <- shell <- dravo; trace and cloud sit on geometry, beside svg, and app and
  the layers above it may use them.
The filter library stands alone, bottom to top:
  filter/platform <- filter/core <- filter/shapes <- filter/text, filter/raster
  <- filter/barcode <- filter/project <- filter/reader, which implements the
  public header filter/drawfilter.h (on filter/platform).
Stand-in servers use servers/common, the drawing model (svg/context, geometry,
svg) and the nesting engine, never the program's own folders, and never one
another. Only tests and benchmarks reach into servers/ or filter/.

Every include form is checked: "folder/x.h" from the project root, a path
relative to the including file ("x.h", "../folder/x.h") and <folder/x.h> of a
project folder. A source file in a folder the table does not know fails.

Usage: check-layers.py [root] [--sizes N]   (--sizes lists the N largest classes)
"""
import os
import re
import sys

MODEL = {"svg/context", "geometry", "svg"}
BELOW = {
    "svg/context": set(),
    "geometry": {"svg/context"},
    "svg": {"svg/context", "geometry"},
    "trace": {"svg/context", "geometry"},
    "cloud": {"svg/context", "geometry"},
    "edit": set(MODEL),
    "app": MODEL | {"edit", "trace", "cloud"},
}
UPPER = ["plot", "nesting", "dialogs", "qml"]
for name in UPPER:
    BELOW[name] = BELOW["app"] | {"app"}
BELOW["shell"] = BELOW["app"] | {"app"} | set(UPPER)
BELOW["dravo"] = BELOW["shell"] | {"shell"}

FILTER = {
    "filter/platform": set(),
    "filter/core": {"filter/platform"},
    "filter/shapes": {"filter/platform", "filter/core"},
}
FILTER["filter/text"] = FILTER["filter/shapes"] | {"filter/shapes"}
FILTER["filter/raster"] = FILTER["filter/shapes"] | {"filter/shapes"}
FILTER["filter/barcode"] = FILTER["filter/raster"] | {"filter/raster"}
FILTER["filter/project"] = FILTER["filter/barcode"] | {"filter/barcode"}
# The public C header (filter/drawfilter.h) sits on the platform; the reader implements it.
FILTER["filter"] = {"filter/platform"}
FILTER["filter/reader"] = FILTER["filter/project"] | {"filter/project", "filter/text", "filter"}
BELOW.update(FILTER)

BELOW["servers/common"] = set()
for name in ("servers/backend", "servers/storage", "servers/nesting"):
    BELOW[name] = MODEL | {"nesting", "servers/common"}
BELOW["tests"] = None  # anything
BELOW["bench"] = None

# Folders whose sources sit in the folder itself only; a subfolder of theirs is unknown.
LEAF_ONLY = {"filter"}
# Folders outside the layers: build output, scripts, CMake modules.
IGNORED_TOPS = {"scripts", "cmake", ".git", ".ci"}

# Includes that run against the order, each with its reason; the list only shrinks.
KNOWN = {}

# The member-function budget of a class, and the classes above it with their reasons.
BUDGET = 80
LARGE = {
    "svg/CSVGDocument.h:CSVGDocument": "the drawing's front: the long-standing public names its callers use, forwarded to its parts (ids, index, selection, reader, writer, editing state), and its page, defaults and change counters",
    "svg/CSVGElement.h:CSVGElement": "every node's tree, attributes, transform and writing, used by all element kinds",
    "app/CMainFrame.h:CMainFrame": "one slot per menu and toolbar command of the main window",
    "app/CSVGView.h:CSVGView": "one slot per canvas command and tool",
    "filter/core/GGraph.h:GGraph": "the filter's object interface: one virtual per operation the host calls on any object",
    "filter/core/GGroup.h:GGroup": "GGraph's interface over its members, and the member list",
    "filter/shapes/GLine.h:GLine": "GGraph's interface for the polyline, with its point editing, leads and line types",
}

SOURCE = (".h", ".hpp", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def folder_of(path):
    """The known folder a root-relative path belongs to, or None."""
    parts = path.split("/")
    for n in range(len(parts) - 1, 0, -1):
        f = "/".join(parts[:n])
        if f in BELOW:
            if f in LEAF_ONLY and n != len(parts) - 1:
                return None
            return f
    return None


def top_of(path):
    return path.split("/")[0]


def resolve(root, path, quote, target):
    """The root-relative path an include names, or None for a header outside the project."""
    if quote == '"':
        here = os.path.normpath(os.path.join(os.path.dirname(path), target))
        if not here.startswith("..") and os.path.exists(os.path.join(root, here)):
            return here
    first = target.split("/")[0]
    if "/" in target and first in TOPS:
        # From the project root; a quoted one that does not exist is still checked.
        if quote == '"' or os.path.exists(os.path.join(root, os.path.normpath(target))):
            return os.path.normpath(target)
    return None


def strip_code(text):
    """Comments, strings, character literals and preprocessor lines removed."""
    text = re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                  lambda m: " " if m.group(0).startswith("/") else '""', text, flags=re.S)
    text = re.sub(r'^\s*#(?:[^\n]*\\\n)*[^\n]*', "", text, flags=re.M)
    return text


def drop_macro_calls(text):
    """Q_PROPERTY(...) and the like: all-capitals calls that end no declaration."""
    out, i = [], 0
    for m in re.finditer(r'\b(Q_[A-Z_]+|[A-Z][A-Z0-9_]{2,})\s*\(', text):
        if m.start() < i:
            continue
        depth, j = 0, m.end() - 1
        while j < len(text):
            if text[j] == "(":
                depth += 1
            elif text[j] == ")":
                depth -= 1
                if depth == 0:
                    break
            j += 1
        rest = text[j + 1:j + 40].lstrip()
        # A macro used as a declaration's return type or attribute is followed by a name.
        if rest[:1] in (";", "") or re.match(r'(Q_|[A-Z][A-Z0-9_]{2,}\b|public|private|protected|signals|$)', rest) \
                or m.group(1).startswith("Q_"):
            out.append(text[i:m.start()])
            i = j + 1
    out.append(text[i:])
    return "".join(out)


def is_function(statement):
    s = re.sub(r'\boperator\s*\(\s*\)\s*\(', "operatorCall(", statement)
    s = re.sub(r'\boperator\s*[^\w\s(]+\s*\(', "operatorSym(", s)
    s = s.strip()
    if not s or re.match(r'(typedef|using|friend|static_assert|enum|class|struct|union)\b', s):
        return False
    angle = 0
    for c in s:
        if c == "<":
            angle += 1
        elif c == ">":
            angle = max(0, angle - 1)
        elif angle == 0 and c == "=":
            return False
        elif angle == 0 and c == "(":
            return True
    return False


def skip_block(text, i):
    """Index after the brace block that opens at text[i]."""
    depth = 0
    while i < len(text):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


CLASS_HEAD = re.compile(r'\b(?<!enum\s)(class|struct)\s+(?:[A-Z][A-Z0-9_]*\s+)?(\w+)\s*(?:final\s*)?(?::[^;{()]*)?\{')
ACCESS = re.compile(r'\b(?:public|private|protected)\s*(?:slots|Q_SLOTS)?\s*:(?!:)|\b(?:signals|Q_SIGNALS)\s*:(?!:)')


def count_members(body):
    """Member functions declared at the top level of a class body."""
    body = ACCESS.sub(";", body)
    count, statement, i = 0, [], 0
    while i < len(body):
        c = body[i]
        if c == "{":
            head = "".join(statement)
            end = skip_block(body, i)
            if is_function(head):
                count += 1
                statement = []
                if body[end:].lstrip().startswith(";"):
                    end = body.index(";", end) + 1
            i = end
            continue
        if c == ";":
            if is_function("".join(statement)):
                count += 1
            statement = []
        else:
            statement.append(c)
        i += 1
    return count


def class_sizes(root, path):
    with open(os.path.join(root, path), errors="replace") as f:
        text = drop_macro_calls(strip_code(f.read()))
    sizes = []
    for m in CLASS_HEAD.finditer(text):
        open_at = m.end() - 1
        end = skip_block(text, open_at)
        body = text[open_at + 1:end - 1]
        # Nested classes are classes of their own: their bodies leave the outer count.
        sizes.append((f"{path}:{m.group(2)}", count_members(body)))
    return sizes


def walk(root):
    for top in sorted(os.listdir(root)):
        base = os.path.join(root, top)
        if not os.path.isdir(base) or top in IGNORED_TOPS or top.startswith("build"):
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if name.endswith(SOURCE):
                    yield os.path.relpath(os.path.join(dirpath, name), root)


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    root = args[0] if args and not args[0].isdigit() else os.path.join(os.path.dirname(__file__), "..")
    sizes_wanted = 0
    if "--sizes" in argv:
        sizes_wanted = int(argv[argv.index("--sizes") + 1])
    global TOPS
    TOPS = {f.split("/")[0] for f in BELOW}
    bad, sizes = [], []
    for path in walk(root):
        src = folder_of(path)
        if src is None:
            bad.append(f"{path}: the folder is not in the layer table of scripts/check-layers.py")
            continue
        allowed = BELOW[src]
        if path.endswith((".h", ".hpp")) and allowed is not None:
            sizes.extend(class_sizes(root, path))
        if allowed is None:
            continue
        with open(os.path.join(root, path), errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quote, target = m.group(1), m.group(2)
                named = resolve(root, path, quote, target)
                if named is None:
                    continue
                dst = folder_of(named)
                where = f"{path}:{number}: {src} includes {target}"
                if "../" in target and dst != src:
                    bad.append(f"{where} (name another folder's header from the project root)")
                    continue
                if quote == "<" and dst is not None:
                    bad.append(f"{where} (a project header in angle brackets; use quotes from the project root)")
                    continue
                if dst is None:
                    bad.append(f"{where} (the folder of {named} is not in the layer table)")
                    continue
                if dst == src or dst in allowed or (path, dst) in KNOWN:
                    continue
                bad.append(f"{where} ({dst} is not below it)")
    seen = set()
    for name, count in sizes:
        if count > BUDGET and name not in LARGE:
            bad.append(f"{name}: {count} member functions, above the budget of {BUDGET}")
        seen.add(name)
    for name in LARGE:
        if name not in seen:
            bad.append(f"{name}: listed as a large class but not found; take it off the list")
        elif dict(sizes)[name] <= BUDGET:
            bad.append(f"{name}: {dict(sizes)[name]} member functions, within the budget; take it off the list")
    if sizes_wanted:
        for name, count in sorted(sizes, key=lambda s: (-s[1], s[0]))[:sizes_wanted]:
            print(f"{count:5d}  {name}")
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
