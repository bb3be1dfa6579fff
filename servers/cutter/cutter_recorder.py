#!/usr/bin/env python3
"""The stand-in cutter's far end: reads the line of a pseudo-terminal pair
(the program writes into the near end) and keeps each job that arrives as
job-NNN.plt in the output folder, drawn by hp2xx at true size as job-NNN.png
beside it, with hp2xx's report (size in mm, coordinate range in plotter
units) as job-NNN.txt. A job ends when the line has been quiet for --gap
seconds.

Usage: cutter_recorder.py --line FAR_END --out FOLDER [--gap SECONDS]
"""
import argparse
import os
import re
import select
import signal
import subprocess
import sys
import termios
import threading
import time
import tty

# hp2xx's resolution: ten dots a millimetre, fewer for a large job so that
# its picture stays within LONGEST_SIDE dots.
DPI = 254
LONGEST_SIDE = 8000
SIZE = re.compile(r"Width\s+x\s+height:\s*([0-9.]+)\s*x\s*([0-9.]+)\s*mm")


def hp2xx(plt, png, dpi):
    return subprocess.run(["hp2xx", "-t", "-m", "png", "-p", "1", "-d", str(dpi), "-f", png, plt],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)


def draw(plt, png):
    """Draws the job at true size; returns hp2xx's report, or None."""
    probe = hp2xx(plt, png + ".probe.png", 10)
    if os.path.exists(png + ".probe.png"):
        os.remove(png + ".probe.png")
    size = SIZE.search(probe.stdout.decode(errors="replace"))
    if probe.returncode != 0 or not size:
        return None
    longest = max(float(size.group(1)), float(size.group(2)), 1.0)
    dpi = max(10, min(DPI, int(LONGEST_SIDE * 25.4 / longest)))
    drawn = hp2xx(plt, png + ".part.png", dpi)
    if drawn.returncode != 0 or not os.path.exists(png + ".part.png"):
        return None
    os.replace(png + ".part.png", png)
    return "Resolution: %d dpi\n%s" % (dpi, drawn.stdout.decode(errors="replace"))


def next_number(folder):
    numbers = [int(name[4:7]) for name in os.listdir(folder)
               if name.startswith("job-") and name.endswith(".plt") and name[4:7].isdigit()]
    return max(numbers, default=0) + 1


def keep(folder, job):
    number = next_number(folder)
    plt = os.path.join(folder, "job-%03d.plt" % number)
    png = os.path.join(folder, "job-%03d.png" % number)
    with open(plt + ".part", "wb") as out:
        out.write(job)
    os.replace(plt + ".part", plt)
    # Drawn aside, so that the line is read on while hp2xx works.
    threading.Thread(target=describe, args=(number, len(job), plt, png)).start()


def describe(number, length, plt, png):
    report = draw(plt, png)
    if report is None:
        print("cutter: job %d, %d bytes: %s (hp2xx could not draw it)" % (number, length, plt), flush=True)
        return
    with open(plt[:-4] + ".txt", "w") as out:
        out.write(report)
    size = SIZE.search(report)
    print("cutter: job %d, %d bytes, %s x %s mm: %s" % (number, length, size.group(1), size.group(2), png), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--line", required=True, help="far end of the pseudo-terminal pair")
    parser.add_argument("--out", required=True, help="folder of the recorded jobs")
    parser.add_argument("--gap", type=float, default=1.5, help="quiet seconds that end a job")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    line = os.open(args.line, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(line, termios.TCSANOW)
    print("cutter: recording jobs of %s into %s" % (args.line, args.out), flush=True)
    job = bytearray()
    last = 0.0
    try:
        while True:
            ready, _, _ = select.select([line], [], [], 0.2)
            if ready:
                try:
                    data = os.read(line, 65536)
                except OSError:
                    data = b""
                if data:
                    job += data
                    last = time.monotonic()
                    continue
                time.sleep(0.05)  # the near end is closed: a pty reports a hang-up
            if job and time.monotonic() - last >= args.gap:
                keep(args.out, bytes(job))
                job.clear()
    finally:
        if job:
            keep(args.out, bytes(job))


if __name__ == "__main__":
    main()
