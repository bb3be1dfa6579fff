#!/usr/bin/env python3
"""Puts each stand-in server under load and bad clients, on loopback only.

For each server (back end, object storage, nesting): 200 concurrent clients
for a while (60 s by default), and meanwhile 20 slow senders (half stop in the
middle of a request, half trickle a byte every 2 s), oversized and malformed
bodies, and compressed bodies that unpack to 256 MiB. Afterwards the server
must still run, answer a good request within a second, and hold no more
memory than 20 % over its start plus the largest legal body.

    scripts/load-stand-ins.py build [--seconds 60] [--only backend,storage,nesting]

Every count and time is bounded; the servers are started on free ports in a
temporary folder and stopped at the end. Exit status 1 when a check fails.
"""
import argparse
import asyncio
import gzip
import os
import re
import struct
import subprocess
import sys
import tempfile
import time

CLIENTS = 200
SLOW_SENDERS = 20
MIB = 1 << 20


def rss_bytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


class Server:
    def __init__(self, name, command, listening, largest_body):
        self.name, self.command, self.listening, self.largest_body = name, command, listening, largest_body
        self.process, self.port = None, 0

    def start(self):
        self.process = subprocess.Popen(self.command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), text=True)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            line = self.process.stdout.readline()
            found = re.search(self.listening, line)
            if found:
                self.port = int(found.group(1))
                return
        raise RuntimeError(f"{self.name} did not start")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()


async def http_exchange(port, request, wait=10.0):
    reader, writer = await asyncio.wait_for(asyncio.open_connection("127.0.0.1", port), wait)
    try:
        writer.write(request)
        await writer.drain()
        status = await asyncio.wait_for(reader.readline(), wait)
        return status.decode(errors="replace").strip()
    finally:
        writer.close()


def frame(body):
    return struct.pack(">I", len(body)) + body


async def nesting_exchange(port, body=b"_ssn:///version?", wait=10.0):
    reader, writer = await asyncio.wait_for(asyncio.open_connection("127.0.0.1", port), wait)
    try:
        greeting_size = struct.unpack(">I", await asyncio.wait_for(reader.readexactly(4), wait))[0]
        greeting = await asyncio.wait_for(reader.readexactly(greeting_size), wait)
        writer.write(frame(body))
        await writer.drain()
        size = struct.unpack(">I", await asyncio.wait_for(reader.readexactly(4), wait))[0]
        await asyncio.wait_for(reader.readexactly(size), wait)
        return "greeted" if b"dravo nesting service" in greeting else "refused"
    finally:
        writer.close()


class Load:
    def __init__(self, server, good, kind, seconds):
        self.server, self.good, self.kind, self.seconds = server, good, kind, seconds
        self.counts = {}

    def count(self, what):
        self.counts[what] = self.counts.get(what, 0) + 1

    async def exchange(self, request):
        if self.kind == "nesting":
            return await nesting_exchange(self.server.port, request)
        return await http_exchange(self.server.port, request)

    async def client(self, until):
        while time.monotonic() < until:
            try:
                self.count(await self.exchange(self.good))
            except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError) as error:
                self.count(type(error).__name__)

    async def slow_sender(self, index, until):
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", self.server.port)
        except OSError:
            return self.count("slow sender not connected")
        start = frame(b"x" * 4096)[:100] if self.kind == "nesting" else \
            b"POST /a HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n" + b"a" * 500
        try:
            if index % 2 == 0:
                writer.write(start)  # stops in the middle and waits
                await writer.drain()
                await asyncio.wait_for(reader.read(), max(0.1, until - time.monotonic()))
            else:
                for byte in start:
                    if time.monotonic() >= until or reader.at_eof():
                        break
                    writer.write(bytes([byte]))
                    await writer.drain()
                    try:
                        await asyncio.wait_for(reader.read(65536), 2)
                    except asyncio.TimeoutError:
                        pass
            self.count("slow sender cut" if reader.at_eof() else "slow sender held")
        except OSError:
            self.count("slow sender cut")
        except asyncio.TimeoutError:
            self.count("slow sender held")
        finally:
            writer.close()

    async def bad_bodies(self):
        port = self.server.port
        if self.kind == "nesting":
            cases = [struct.pack(">I", 0xFFFFFFFF) + b"x" * 100, os.urandom(4096), frame(b"\x00" * 65536),
                     frame(b"_ssn:///xparam?" + b"y" * MIB) * 3]
        else:
            bomb = gzip.compress(b"\0" * (256 * MIB), 9)
            cases = [
                b"POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 536870912\r\n\r\n" + b"z" * MIB,
                b"POST /a HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\nContent-Length: %d\r\n\r\n" % len(bomb) + bomb,
                b"POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFF\r\nabc",
                b"POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n",
                b"POST /a HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=\r\nContent-Length: 9\r\n\r\n--\r\n--\r\n",
                b"GET /" + b"a" * 70000 + b" HTTP/1.1\r\n\r\n",
                os.urandom(8192),
            ]
        for case in cases:
            try:
                reader, writer = await asyncio.wait_for(asyncio.open_connection("127.0.0.1", port), 10)
                writer.write(case)
                await asyncio.wait_for(writer.drain(), 30)
                await asyncio.wait_for(reader.read(65536), 30)
                writer.close()
                self.count("bad body answered")
            except (OSError, asyncio.TimeoutError):
                self.count("bad body dropped")

    async def run(self):
        until = time.monotonic() + self.seconds
        tasks = [self.client(until) for _ in range(CLIENTS)]
        tasks += [self.slow_sender(i, until + 30) for i in range(SLOW_SENDERS)]
        tasks.append(self.bad_bodies())
        await asyncio.gather(*tasks)


async def check(server, good, kind, seconds):
    server.start()
    await asyncio.sleep(1)
    start_rss = rss_bytes(server.process.pid)
    load = Load(server, good, kind, seconds)
    await load.run()
    failures = []
    if server.process.poll() is not None:
        failures.append(f"exited with {server.process.returncode}")
    else:
        began = time.monotonic()
        try:
            answer = await load.exchange(good)
        except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError) as error:
            answer = repr(error)
        took = time.monotonic() - began
        if answer not in ("HTTP/1.1 200 OK", "greeted") or took > 1.0:
            failures.append(f"good request afterwards: {answer} in {took:.2f} s")
        end_rss = rss_bytes(server.process.pid)
        allowed = 1.2 * start_rss + server.largest_body
        if end_rss > allowed:
            failures.append(f"memory {end_rss / MIB:.0f} MiB over {allowed / MIB:.0f} MiB")
        print(f"   memory {start_rss / MIB:.0f} MiB at start, {end_rss / MIB:.0f} MiB after; good request in {took:.2f} s")
    server.stop()
    print(f"   {sorted(load.counts.items())}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder holding the servers")
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--only", default="backend,storage,nesting")
    options = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="dravo-load-")
    build = options.build
    servers = {
        "backend": (Server("backend", [f"{build}/servers/backend/dravo-backend", "--port", "0", "--db",
                                       f"{folder}/backend.sqlite", "--log", f"{folder}/backend.log"],
                           r"listening on http://127\.0\.0\.1:(\d+)/", 64 * MIB + 64 * 1024),
                    b"POST /api/user/getTimeStamp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", "http"),
        "storage": (Server("storage", [f"{build}/servers/storage/dravo-storage", "--port", "0", "--data",
                                       f"{folder}/objects", "--credentials", f"{folder}/credentials", "--log",
                                       f"{folder}/storage.log"],
                           r"listening on http://127\.0\.0\.1:(\d+)/", 64 * MIB + 64 * 1024),
                    b"GET /drawings HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "http"),
        "nesting": (Server("nesting", [f"{build}/servers/nesting/dravo-nesting-server", "--port", "0", "--db",
                                       f"{folder}/nesting.sqlite"],
                           r"NestingServer=127\.0\.0\.1:(\d+)", 64 * MIB),
                    b"_ssn:///version?", "nesting"),
    }
    failed = False
    for name in options.only.split(","):
        server, good, kind = servers[name]
        print(f"== {name}: {CLIENTS} clients for {options.seconds} s, {SLOW_SENDERS} slow senders, bad bodies")
        failures = asyncio.run(check(server, good, kind, options.seconds))
        for failure in failures:
            print(f"   FAIL {failure}")
        failed = failed or bool(failures)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
