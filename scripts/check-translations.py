#!/usr/bin/env python3
"""Fails when the widget translation lags behind the sources: lupdate runs
over the source folders into a temporary copy of the .ts file (the file in
the tree is left as it is), and every text that came new, or stays
unfinished or empty, is listed.

Usage: check-translations.py --lupdate LUPDATE --source ROOT --ts FILE.ts DIR...
Mend: cmake --build build --target dravo_lupdate, then translate the listed
texts in the .ts file.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def untranslated(ts_path):
    """(context, source) of each live message without a finished translation."""
    found = []
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "unfinished"
            if kind in ("vanished", "obsolete"):
                continue
            if message.get("numerus") == "yes":
                forms = [f.text or "" for f in translation.iter("numerusform")] if translation is not None else []
                empty = not forms or any(not f.strip() for f in forms)
            else:
                empty = translation is None or not (translation.text or "").strip()
            if kind == "unfinished" or empty:
                found.append((name, message.findtext("source", "")))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--ts", required=True)
    parser.add_argument("dirs", nargs="+")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="dravo-ts-") as work:
        copy = os.path.join(work, os.path.basename(args.ts))
        shutil.copyfile(args.ts, copy)
        # The same options as the build's dravo_lupdate target.
        command = [args.lupdate, "-silent", "-no-obsolete", "-locations", "none", "-extensions", "cpp,h",
                   "-I", args.source] + args.dirs + ["-target-language", "zh_CN", "-ts", copy]
        run = subprocess.run(command, cwd=args.source, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             timeout=600)
        if run.returncode != 0:
            print(run.stdout.decode(errors="replace"))
            print("lupdate failed with code %d" % run.returncode)
            return 1
        missing = untranslated(copy)
    if missing:
        print("%d widget texts of the sources have no finished translation in %s:" % (len(missing), args.ts))
        for context, source in missing:
            print("  [%s] %r" % (context, source))
        print("Mend: cmake --build build --target dravo_lupdate, then translate them in the .ts file.")
        return 1
    print("every widget text of the sources is translated")
    return 0


if __name__ == "__main__":
    sys.exit(main())
