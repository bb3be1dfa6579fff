#!/usr/bin/env python3
"""Puts each stand-in server under attacks a broken or hostile client makes, on loopback only.

For each server (back end, object storage, nesting) and each attack, the
server's peak memory (VmHWM from /proc/PID/status, reset before the attack
through clear_refs and sampled while it runs) and the slowest good request
made during it are measured. An attack passes when the peak stays within the
server's idle memory + 2 x its largest legal body + 64 MiB, every good request
during it is answered within 1 s, and the server still answers afterwards.
Checks that are not attacks (unsigned storage reads, the log-in's timing, the
nesting server's share over the loopback range) are rows of their own.

    scripts/load-stand-ins.py build [--seconds 20] [--only backend,storage,nesting]

--seconds is the time given to each server's attacks together. Every
connection count, byte count and time is bounded; the servers run on free
ports in a temporary folder and are stopped at the end. Exit status 1 when a
check fails.
"""
import argparse
import asyncio
import base64
import concurrent.futures
import hashlib
import hmac
import os
import re
import resource
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

MIB = 1 << 20
GOOD_LIMIT = 1.0
PROBE_WAIT = 5.0
# Bytes one attacking connection sends at most: enough to show a server that keeps what it reads.
SEND_CAP = 256 * MIB


def status_value(pid, field):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


def reset_peak(pid):
    try:
        with open(f"/proc/{pid}/clear_refs", "w") as clear:
            clear.write("5")
    except OSError:
        pass


class Server:
    def __init__(self, name, command, listening, largest_body):
        self.name, self.command, self.listening, self.largest_body = name, command, listening, largest_body
        self.process, self.port, self.output = None, 0, ""

    def start(self):
        self.process = subprocess.Popen(self.command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), text=True)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            line = self.process.stdout.readline()
            self.output += line
            found = re.search(self.listening, line)
            if found:
                self.port = int(found.group(1))
                return
        raise RuntimeError(f"{self.name} did not start")

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)


async def connect(port, source=None):
    local = (source, 0) if source else None
    return await asyncio.wait_for(asyncio.open_connection("127.0.0.1", port, local_addr=local), PROBE_WAIT)


async def http_exchange(port, request, wait=PROBE_WAIT, source=None):
    """The status line and body of one request on a fresh connection (read by its Content-Length)."""
    reader, writer = await connect(port, source)
    try:
        writer.write(request)
        await writer.drain()
        answer = b""
        until = time.monotonic() + wait
        while time.monotonic() < until:
            try:
                chunk = await asyncio.wait_for(reader.read(65536), max(0.01, until - time.monotonic()))
            except asyncio.TimeoutError:
                break
            if not chunk:
                break
            answer += chunk
            head, blank, body = answer.partition(b"\r\n\r\n")
            length = re.search(rb"(?i)\r\ncontent-length: *(\d+)", head)
            if blank and length and len(body) >= int(length.group(1)):
                break
        head, _, body = answer.partition(b"\r\n\r\n")
        return head.split(b"\r\n")[0].decode(errors="replace"), body
    finally:
        writer.close()


def frame(body):
    return struct.pack(">I", len(body)) + body


async def nesting_exchange(port, source=None):
    reader, writer = await connect(port, source)
    try:
        size = struct.unpack(">I", await asyncio.wait_for(reader.readexactly(4), PROBE_WAIT))[0]
        greeting = await asyncio.wait_for(reader.readexactly(size), PROBE_WAIT)
        if b"dravo nesting service" not in greeting:
            return "refused", b""
        writer.write(frame(b"_ssn:///version?"))
        await writer.drain()
        size = struct.unpack(">I", await asyncio.wait_for(reader.readexactly(4), PROBE_WAIT))[0]
        return "answered", await asyncio.wait_for(reader.readexactly(size), PROBE_WAIT)
    finally:
        writer.close()


def oss_signed_path(credentials, bucket, key="", method="GET", lifetime=600):
    access_key, secret = credentials
    expires = int(time.time()) + lifetime
    text = f"{method}\n\n\n{expires}\n/{bucket}/{key}".encode()
    signature = base64.b64encode(hmac.new(secret.encode(), text, hashlib.sha1).digest()).decode()
    path = f"/{bucket}" + (f"/{urllib.parse.quote(key)}" if key else "")
    return path + "?" + urllib.parse.urlencode({"OSSAccessKeyId": access_key, "Expires": expires,
                                                 "Signature": signature})


def png_of_size(width, height):
    """A PNG of noise, the costliest picture of its size: it compresses to nothing and decodes to
    width x height x 3 bytes."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    packer = zlib.compressobj(1)
    packed = b"".join(packer.compress(b"\0" + os.urandom(3 * width)) for _ in range(height)) + packer.flush()
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", packed) + chunk(b"IEND", b""))


def multipart(fields, file_name, file_field, content):
    boundary = b"----dravo-load-boundary"
    parts = b""
    for name, value in fields:
        parts += b"--" + boundary + b"\r\nContent-Disposition: form-data; name=\"" + name.encode() + b"\"\r\n\r\n" \
                 + value.encode() + b"\r\n"
    parts += b"--" + boundary + b"\r\nContent-Disposition: form-data; name=\"" + file_field.encode() \
             + b"\"; filename=\"" + file_name.encode() + b"\"\r\nContent-Type: application/octet-stream\r\n\r\n"
    return boundary, parts, b"\r\n--" + boundary + b"--\r\n", len(parts) + len(content) + len(boundary) + 8


class Bench:
    def __init__(self, server, kind, seconds):
        self.server, self.kind, self.seconds = server, kind, seconds
        self.rows, self.failed = [], False
        self.good_request = None
        self.credentials = None
        self.token = None
        # Resident memory of the server at rest after its start.
        self.idle = 0

    # --- good requests ---

    async def good(self):
        """Seconds a good request took, or None when it was not answered rightly."""
        began = time.monotonic()
        try:
            if self.kind == "nesting":
                status, _ = await nesting_exchange(self.server.port)
                ok = status == "answered"
            else:
                status, _ = await http_exchange(self.server.port, self.good_request())
                ok = status == "HTTP/1.1 200 OK"
                if not ok and os.environ.get("LOAD_DEBUG"):
                    print("      good request answered:", repr(status), flush=True)
        except (OSError, asyncio.TimeoutError, asyncio.IncompleteReadError, struct.error) as error:
            if os.environ.get("LOAD_DEBUG"):
                print("      good request failed:", repr(error), flush=True)
            ok = False
        took = time.monotonic() - began
        return took if ok else None

    async def probe(self, until, times):
        # At least one good request, however long the attack took to start.
        while True:
            times.append(await self.good())
            if time.monotonic() >= until:
                return
            await asyncio.sleep(0.2)

    async def sample_peak(self, until, peaks):
        while time.monotonic() < until:
            peaks.append(status_value(self.server.process.pid, "VmHWM"))
            await asyncio.sleep(0.1)

    # --- one attack: peak memory and the slowest good request while it runs ---

    async def attack(self, name, make_tasks, seconds):
        await asyncio.sleep(0.3)
        pid = self.server.process.pid
        reset_peak(pid)
        idle = self.idle
        until = time.monotonic() + seconds
        times, peaks = [], []
        attackers = [asyncio.ensure_future(task) for task in make_tasks(until)]
        await asyncio.sleep(min(0.5, seconds / 3))
        await asyncio.gather(self.probe(until, times), self.sample_peak(until, peaks))
        for task in attackers:
            task.cancel()
        await asyncio.gather(*attackers, return_exceptions=True)
        peaks.append(status_value(pid, "VmHWM"))
        growth = max(peaks) - idle
        allowed = 2 * self.server.largest_body + 64 * MIB
        slowest = None if not times or None in times else max(times)
        after = await self.good() if self.server.alive() else None
        ok = growth <= allowed and slowest is not None and slowest <= GOOD_LIMIT and after is not None
        self.row(name, f"+{growth / MIB:.0f} MiB (idle {idle / MIB:.0f})",
                 "none answered" if slowest is None else f"{slowest:.2f} s", ok)

    def row(self, name, memory, good, ok, note=""):
        self.rows.append((self.server.name, name, memory, good, "ok" if ok else "FAIL", note))
        self.failed = self.failed or not ok
        print(f"   {name:44} {memory:22} {good:14} {'ok' if ok else 'FAIL'} {note}", flush=True)

    # --- attackers ---

    async def sender(self, head, filler, until, cap=SEND_CAP, source=None):
        """Sends the head, then the filler until the cap, the time or a refusal; in a thread of its own,
        so that pushing bulk bytes does not slow the good requests measured meanwhile."""
        await asyncio.get_running_loop().run_in_executor(None, self.blocking_sender, head, filler, until, cap,
                                                         source)

    def blocking_sender(self, head, filler, until, cap, source):
        try:
            connection = socket.create_connection(("127.0.0.1", self.server.port), timeout=PROBE_WAIT,
                                                  source_address=(source, 0) if source else None)
        except OSError:
            return
        try:
            connection.settimeout(0.5)
            connection.sendall(head)
            sent = 0
            while sent < max(cap, 1) and time.monotonic() < until:
                for at in range(0, len(filler), MIB):
                    if time.monotonic() >= until:
                        break
                    piece = filler[at:at + MIB]
                    try:
                        connection.sendall(piece)
                    except socket.timeout:
                        continue
                sent += len(filler)
            while time.monotonic() < until:
                try:
                    if not connection.recv(65536):
                        break
                except socket.timeout:
                    continue
        except OSError:
            pass
        finally:
            connection.close()

    async def idle_socket(self, until, source=None):
        try:
            reader, writer = await connect(self.server.port, source)
        except (OSError, asyncio.TimeoutError):
            return
        try:
            await asyncio.wait_for(reader.read(), max(0.05, until - time.monotonic()))
        except (OSError, asyncio.TimeoutError):
            pass
        finally:
            writer.close()

    async def trickler(self, start, until):
        try:
            reader, writer = await connect(self.server.port)
        except (OSError, asyncio.TimeoutError):
            return
        try:
            for byte in start:
                if time.monotonic() >= until or reader.at_eof():
                    break
                writer.write(bytes([byte]))
                await writer.drain()
                try:
                    await asyncio.wait_for(reader.read(65536), 0.5)
                except asyncio.TimeoutError:
                    pass
        except OSError:
            pass
        finally:
            writer.close()

    def legal_body(self):
        """The head and the rest of one legal 60 MiB body to a path that reads it, made once before the attack."""
        content = b"x" * (60 * MIB)
        if self.server.name == "backend":
            boundary, start, end, _ = multipart([("token", "a:b:c")], "big.bin", "file", content)
            path = b"/storage/upload"
        else:
            boundary, start, end, _ = multipart([("key", "big.bin")], "big.bin", "file", content)
            path = b"/designs-hz"
        body_length = len(start) + len(content) + len(end)
        head = (b"POST " + path + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary="
                + boundary + b"\r\nContent-Length: %d\r\n\r\n" % body_length + start)
        return head, content + end

    def picture_request(self, png):
        """A removal request for the picture, made once before the attack: the head and the body."""
        boundary, start, end, _ = multipart([], "logo.png", "image", png)
        body = start + png + end
        head = (b"POST /backend/api/v1/image/rembg HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: "
                + self.token.encode() + b"\r\nContent-Type: multipart/form-data; boundary=" + boundary
                + b"\r\nContent-Length: %d\r\n\r\n" % len(body))
        return head, body

    async def wrong_passwords(self, until, source):
        while time.monotonic() < until:
            try:
                await self.log_in("demo", "wrong-password", source)
            except (OSError, asyncio.TimeoutError):
                await asyncio.sleep(0.05)

    async def log_in(self, account, password, source=None):
        code = "0f3a9c1e55d24b7a8e61c0d9f2b4a7e3" + str(int(time.time()))
        body = urllib.parse.urlencode({"account": account, "password": password, "verify_code": code}).encode()
        _, answer = await http_exchange(self.server.port, b"POST /api/user/loginNewNNNN HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                        b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n"
                                        % len(body) + body, source=source)
        return answer

    # --- the plan of each kind of server ---

    def http_attacks(self):
        mib = b"z" * MIB
        post = b"POST /api/user/getTimeStamp" if self.server.name == "backend" else b"POST /designs-hz"
        chunk = b"100000\r\n" + mib + b"\r\n"
        bomb = zlib.compress(b"\0" * (64 * MIB), 9)
        legal = self.legal_body()
        attacks = [
            ("oversized bodies, whole (4 x 256 MiB)",
             lambda until: [self.sender(post + b" HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n" % (256 * MIB),
                                        mib, until) for _ in range(4)]),
            ("endless request line (4 connections)",
             lambda until: [self.sender(b"GET /", mib, until) for _ in range(4)]),
            ("endless header (4 connections)",
             lambda until: [self.sender(b"GET / HTTP/1.1\r\nX-Long: ", mib, until) for _ in range(4)]),
            ("endless chunked body (4 connections)",
             lambda until: [self.sender(post + b" HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", chunk,
                                        until) for _ in range(4)]),
            ("compressed bodies (4 x 64 MiB of zeros)",
             lambda until: [self.sender(post + b" HTTP/1.1\r\nHost: x\r\nContent-Encoding: deflate\r\n"
                                        b"Content-Length: %d\r\n\r\n" % len(bomb), bomb, until, cap=1)
                            for _ in range(4)]),
            ("1000 idle sockets", lambda until: [self.idle_socket(until) for _ in range(1000)]),
            ("200 slow senders",
             lambda until: [self.trickler(b"POST /a HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n"
                                          + (b"a" * 500 if i % 2 else b""), until) for i in range(200)]),
            ("16 legal 60 MiB bodies at once",
             lambda until: [self.sender(legal[0], legal[1], until, cap=1) for _ in range(16)]),
        ]
        if self.server.name == "backend" and self.token:
            picture = self.picture_request(png_of_size(2048, 2048))
            attacks.append(("8 noisy 2048 x 2048 pictures to removal",
                            lambda until: [self.sender(picture[0], picture[1], until, cap=1) for _ in range(8)]))
            attacks.append(("32 clients sending wrong passwords",
                            lambda until: [self.wrong_passwords(until, f"127.0.6.{i + 1}") for i in range(32)]))
        return attacks

    def nesting_attacks(self):
        big = frame(b"x" * (60 * MIB))[:4 + 8 * MIB]
        return [
            ("1000 idle sockets over 127.0.0.1-5",
             lambda until: [self.idle_socket(until, f"127.0.0.{1 + i % 5}") for i in range(1000)]),
            ("200 slow senders", lambda until: [self.trickler(frame(b"x" * 4096)[:100], until) for _ in range(200)]),
            ("32 unfinished 60 MiB frames",
             lambda until: [self.sender(b"", big, until, cap=1, source=f"127.0.1.{i + 1}") for i in range(32)]),
            ("frame of 0xFFFFFFFF bytes (4 connections)",
             lambda until: [self.sender(struct.pack(">I", 0xFFFFFFFF), b"x" * MIB, until) for _ in range(4)]),
        ]

    # --- checks that are not attacks ---

    async def storage_checks(self):
        statuses = []
        for path in ("/designs-hz", "/designs-hz/allcutorsave/a.pdb"):
            status, _ = await http_exchange(self.server.port, b"GET " + path.encode() + b" HTTP/1.1\r\nHost: x\r\n\r\n")
            statuses.append(status.split(" ")[1] if " " in status else status)
        ok = all(status == "403" for status in statuses)
        self.row("unsigned listing and object read", "-", "/".join(statuses), ok, "(403 expected)")

    async def login_checks(self):
        known, unknown = [], []
        for i in range(5):
            for account, times, source in (("demo", known, f"127.0.7.{2 * i + 1}"),
                                           ("nobody", unknown, f"127.0.7.{2 * i + 2}")):
                began = time.monotonic()
                await self.log_in(account, "wrong-password", source)
                times.append(time.monotonic() - began)
        ratio = sorted(unknown)[2] / max(1e-6, sorted(known)[2])
        self.row("log-in time, unknown / known account", "-", f"{ratio:.2f}", 0.5 <= ratio <= 2.0,
                 f"({sorted(unknown)[2] * 1000:.1f} / {sorted(known)[2] * 1000:.1f} ms)")
        for _ in range(6):
            answer = await self.log_in("demo", "wrong-password", "127.0.8.1")
        backed_off = b"Too many failed attempts" in answer
        self.row("back-off after failed log-ins", "-", "yes" if backed_off else "no", backed_off)

    async def nesting_share(self):
        writers = []
        for i in range(64):
            try:
                reader, writer = await connect(self.server.port, f"127.0.0.{2 + i % 4}")
                writers.append((reader, writer))
            except (OSError, asyncio.TimeoutError):
                pass
        await asyncio.sleep(0.5)
        open_count = 0
        for reader, writer in writers:
            try:
                await asyncio.wait_for(reader.read(65536), 0.05)
                open_count += 0 if reader.at_eof() else 1
            except (asyncio.TimeoutError, OSError):
                open_count += 1
            writer.close()
        self.row("share of 127.0.0.2-5 (64 connections)", "-", f"{open_count} open", open_count <= 16,
                 "(16 expected at most)")

    async def run(self):
        asyncio.get_running_loop().set_default_executor(concurrent.futures.ThreadPoolExecutor(64))
        await asyncio.sleep(0.5)
        self.idle = status_value(self.server.process.pid, "VmRSS")
        if self.kind == "nesting":
            attacks = self.nesting_attacks()
        else:
            attacks = self.http_attacks()
        each = max(1.5, self.seconds / len(attacks))
        for name, make_tasks in attacks:
            if not self.server.alive():
                self.row(name, "-", "server gone", False)
                continue
            await self.attack(name, make_tasks, each)
        if self.server.alive():
            if self.server.name == "storage":
                await self.storage_checks()
            elif self.server.name == "backend":
                await self.login_checks()
            else:
                await self.nesting_share()


async def prepare(bench, folder):
    server = bench.server
    if server.name == "storage":
        with open(f"{folder}/credentials") as keys:
            bench.credentials = keys.read().split()
        path = oss_signed_path(bench.credentials, "designs-hz").encode()
        bench.good_request = lambda: b"GET " + path + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
    elif server.name == "backend":
        bench.good_request = lambda: (b"POST /api/user/getTimeStamp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                      b"Content-Length: 0\r\n\r\n")
        password = re.search(r"demo account: demo password: (\S+)", server.output)
        if password:
            answer = await bench.log_in("demo", password.group(1), "127.0.9.1")
            token = re.search(rb'"token":"([^"]+)"', answer)
            bench.token = token.group(1).decode() if token else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder holding the servers")
    parser.add_argument("--seconds", type=int, default=20, help="time of each server's attacks together")
    parser.add_argument("--only", default="backend,storage,nesting")
    options = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 8192)), hard))
    folder = tempfile.mkdtemp(prefix="dravo-load-")
    build = options.build
    servers = {
        "backend": (Server("backend", [f"{build}/servers/backend/dravo-backend", "--port", "0", "--db",
                                       f"{folder}/backend.sqlite", "--log", f"{folder}/backend.log"],
                           r"listening on http://127\.0\.0\.1:(\d+)/", 64 * MIB + 64 * 1024), "http"),
        "storage": (Server("storage", [f"{build}/servers/storage/dravo-storage", "--port", "0", "--data",
                                       f"{folder}/objects", "--credentials", f"{folder}/credentials", "--log",
                                       f"{folder}/storage.log"],
                           r"listening on http://127\.0\.0\.1:(\d+)/", 64 * MIB + 64 * 1024), "http"),
        "nesting": (Server("nesting", [f"{build}/servers/nesting/dravo-nesting-server", "--port", "0", "--db",
                                       f"{folder}/nesting.sqlite"],
                           r"NestingServer=127\.0\.0\.1:(\d+)", 64 * MIB), "nesting"),
    }
    failed = False
    print(f"   {'attack':44} {'peak memory':22} {'good request':14} result")
    for name in options.only.split(","):
        server, kind = servers[name]
        print(f"== {name}")
        bench = Bench(server, kind, options.seconds)
        try:
            server.start()
            asyncio.run(prepare(bench, folder))
            asyncio.run(bench.run())
        finally:
            server.stop()
        failed = failed or bench.failed
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
