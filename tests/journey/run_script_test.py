#!/usr/bin/env python3
"""scripts/run.sh ends the program and every stand-in it started on Ctrl+C
(SIGINT to the terminal's process group) and on SIGTERM to the script alone.

Usage: run_script_test.py --source SOURCE_DIR --build BUILD_DIR
"""
import argparse
import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from journey_test import Display, Session, StepFailed, wait_for  # noqa: E402


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    status = ""
    try:
        with open("/proc/%d/status" % pid) as f:
            status = f.read()
    except OSError:
        return False
    return "State:\tZ" not in status


def check(source, build, how):
    work = tempfile.mkdtemp(prefix="dravo-run-script-")
    display = Display(work)
    session = None
    try:
        session = Session(source, build, display, os.path.join(work, "run"))
        pids = [int(p) for p in session.values["SESSION_PIDS"].strip('"').split()]
        wait_for("the program's window", lambda: display.windows(session.pid), 60)
        if how == "SIGINT":
            os.killpg(session.process.pid, signal.SIGINT)
        else:
            session.process.send_signal(signal.SIGTERM)
        wait_for("the end of run.sh", session.exited, 20)
        left = [pid for pid in pids if alive(pid)]
        if left:
            raise StepFailed("still running after %s: %s" % (how, left))
        return True
    finally:
        if session:
            session.stop()
        display.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    passed = failed = 0
    for how in ("SIGINT", "SIGTERM"):
        try:
            check(args.source, args.build, how)
            print("%s: the program and its stand-ins ended" % how)
            passed += 1
        except StepFailed as failure:
            print("%s: FAILED: %s" % (how, failure))
            failed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
