#!/usr/bin/env python3
"""Lists every skipped test found in CI's logs and fails on any skip that
.ci/allowed-skips.txt does not allow.

    .ci/check-skips.py [--allowed FILE] LOG...

A log is CTest's output (its "The following tests did not run" list), a
GoogleTest program's output ("[  SKIPPED ] Suite.Test" lines), or the
"program<TAB>Suite.Test" list scripts/run-test-binaries.sh --skips writes.
Each line of the allowed file is a test's full name (shell wildcards allowed)
followed by the reason it skips on CI's machine.
"""
import argparse
import fnmatch
import os
import re
import sys

CTEST_SKIP = re.compile(r"^\s*\d+\s+-\s+(\S+)\s+\((Skipped|Not Run|Disabled)\)\s*$")
GTEST_SKIP = re.compile(r"^\[  SKIPPED \] ([A-Za-z_][^\s]*\.[^\s]+?)(?: \(\d+ ms\))?\s*$")
LISTED_SKIP = re.compile(r"^([A-Za-z0-9_.+-]+)\t(\S+)\s*$")
# --gtest_brief=1 counts its skips without naming them.
UNNAMED_SKIPS = re.compile(r"^\[  SKIPPED \] (\d+) tests?\.\s*$")


def read_allowed(path):
    allowed = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 1)
            if len(parts) < 2:
                sys.exit("%s:%d: %s has no reason" % (path, number, parts[0]))
            allowed.append((parts[0], parts[1]))
    return allowed


def read_skips(path):
    """(test name, where) for each skip the log shows."""
    found = []
    where = os.path.basename(path)
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            m = CTEST_SKIP.match(line)
            if m:
                found.append((m.group(1), "%s (ctest: %s)" % (where, m.group(2))))
                continue
            m = GTEST_SKIP.match(line)
            if m:
                found.append((m.group(1), where))
                continue
            m = LISTED_SKIP.match(line)
            if m:
                found.append((m.group(2), "%s (%s)" % (where, m.group(1))))
                continue
            m = UNNAMED_SKIPS.match(line)
            if m:
                found.append(("<%s unnamed skipped test(s), run without --gtest_brief>" % m.group(1), where))
    return found


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--allowed", default=os.path.join(here, "allowed-skips.txt"))
    parser.add_argument("logs", nargs="+")
    args = parser.parse_args()
    allowed = read_allowed(args.allowed)

    skips = {}
    for log in args.logs:
        if not os.path.exists(log):
            print("missing log %s" % log)
            return 1
        for name, where in read_skips(log):
            skips.setdefault(name, [])
            if where not in skips[name]:
                skips[name].append(where)

    refused = 0
    print("skipped tests: %d" % len(skips))
    for name in sorted(skips):
        reason = next((r for pattern, r in allowed if fnmatch.fnmatchcase(name, pattern)), None)
        if reason is None:
            refused += 1
            print("  NOT ALLOWED  %s  [%s]" % (name, ", ".join(skips[name])))
        else:
            print("  allowed      %s  [%s]: %s" % (name, ", ".join(skips[name]), reason))
    if refused:
        print("%d skipped test(s) not in %s: a skip is a test that did not run" % (refused, args.allowed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
