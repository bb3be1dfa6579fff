#!/usr/bin/python3
"""Speaks the nesting protocol to a running server from literal bytes.

Usage: raw_protocol_check.py PORT ACCOUNT PASSWORD SHARE
Prints "ok" when every exchange answered as expected; exits 1 otherwise.
"""
import base64
import secrets
import socket
import struct
import sys
import time
import warnings
import zlib

warnings.simplefilter("ignore")
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

PORT, ACCOUNT, PASSWORD, SHARE = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
P = 2**64 - 59
G = 5


def check(condition, what):
    if not condition:
        print("FAILED:", what)
        sys.exit(1)


def ctr(data, key):
    key = key[:56] + bytes(max(0, 8 - len(key)))
    blocks = (len(data) + 7) // 8
    enc = Cipher(algorithms.Blowfish(key), modes.ECB()).encryptor()
    stream = enc.update(b"".join(n.to_bytes(8, "little") for n in range(blocks)))
    return bytes(a ^ b for a, b in zip(data, stream))


class Peer:
    def __init__(self):
        self.s = socket.create_connection(("127.0.0.1", PORT), timeout=20)
        self.key = b""

    def read_frame(self):
        header = self.recv(4)
        body = self.recv(struct.unpack(">I", header)[0])
        if self.key and body:
            plain = ctr(body, self.key)
            body = zlib.decompress(plain[4:])
        return body

    def recv(self, n):
        b = b""
        while len(b) < n:
            chunk = self.s.recv(n - len(b))
            check(chunk, "connection closed early")
            b += chunk
        return b

    def request(self, text):
        body = text
        if self.key:
            body = ctr(struct.pack(">I", len(text)) + zlib.compress(text), self.key)
        self.s.sendall(struct.pack(">I", len(body)) + body)
        return self.read_frame()


a = Peer()
check(not a.read_frame().startswith(b"_err://vnr/"), "greeting")
check(b"heartbeat" in a.request(b'_ssn:///echo?"heartbeat"'), "echo")

# Key agreement, then every frame compressed and enciphered.
x = secrets.randbelow(P - 3) + 2
reply = a.request(b'_ssn:///setup?{X: %d, account: "%s", }' % (pow(G, x, P), SHARE.encode()))
check(reply.startswith(b"_ssn:///{Y: "), "setup reply %r" % reply)
y = int(reply.split(b"{Y: ")[1].split(b",")[0])
shared = str(pow(y, x, P)).encode()
a.key = shared + b"0" * (8 - len(shared) % 8)
check(b"heartbeat" in a.request(b'_ssn:///echo?"heartbeat"'), "enciphered echo")

bad = a.request(b'vnr://@%s/login?{password:"wrong",shr_name:"%s",username:"%s",}'
                % (SHARE.encode(), SHARE.encode(), ACCOUNT.encode()))
check(bad.startswith(b"_err://vnr/auth: "), "wrong password %r" % bad)
login = a.request(b'vnr://@%s/login?{password:"%s",shr_name:"%s",username:"%s",}'
                  % (SHARE.encode(), PASSWORD.encode(), SHARE.encode(), ACCOUNT.encode()))
check(login.startswith(b'_ssn:///"') and login.endswith(b'"'), "login %r" % login)
token = login[9:-1]
prefix = b"vnr://" + token + b"@" + SHARE.encode() + b"/"

check(a.request(prefix + b"nesting/list?{user_name: \"me\", }") == b"_ssn:///[]", "empty list")
check(a.request(b"vnr://@" + SHARE.encode() + b"/nesting/list?").startswith(b"_err://vnr/auth: "), "no token")
check(a.request(b"vnr://" + token + b"@9/nesting/list?").startswith(b"_err://vnr/auth: "), "other share")
check(a.request(prefix + b"nesting/list?{user_name").startswith(b"_err://vnr/params: "), "bad params")
check(a.request(prefix + b"nesting/fly?").startswith(b"_err://vnr/command: "), "unknown command")

svg = (b'<svg xmlns="http://www.w3.org/2000/svg" width="500mm" height="200mm" viewBox="0 0 500 200" '
       b'params="%s"><path id="p1" d="M0 0 L50 0 L50 30 L0 30 Z"/>'
       b'<path id="p2" d="M0 0 L40 0 L40 40 L0 40 Z"/></svg>')
params = b"qbjs"  # replaced below by Qt's binary JSON, made by the test program
svg = svg % sys.stdin.buffer.read().strip()
marker = base64.b64encode(svg)
# The request split into pieces sent from its end, as a 64-byte send buffer does.
text = prefix + b'nesting/create?{job_name: "' + base64.urlsafe_b64encode(b"raw") + b':me", marker_data: "' \
    + marker + b'", job_time:10, }'
pieces = []
while text:
    piece, text = text[-64:], text[:-64]
    pieces.append((b"_ssn:///xparam?" if text else b"") + piece)
for piece in pieces[:-1]:
    check(a.request(piece) == b"_ssn:///", "piece acknowledged")
created = a.request(pieces[-1])
check(created.startswith(b'_ssn:///"') and created.endswith(b'"'), "create %r" % created)
job = created[9:-1]

b = Peer()  # a second connection sees the same session
b.read_frame()
listed = b.request(prefix + b"nesting/list?")
check(job in listed and listed.startswith(b"_ssn:///[{"), "listed %r" % listed)
check(b"job_name:" in listed and b"complete_percent:" in listed, "list fields")
check(b.request(prefix + b'nesting/move?{move_step: 0, jobid: "' + job + b'", }').startswith(b"_"), "move")
deadline = time.time() + 60
while time.time() < deadline:
    listed = b.request(prefix + b"nesting/list?")
    if b"complete_percent:100," in listed:
        break
    time.sleep(0.5)
check(b"complete_percent:100," in listed, "job done %r" % listed)
result = b.request(prefix + b'nesting/pickup?{jobid: "' + job + b'", }')
check(result.startswith(b'_ssn:///"'), "pickup %r" % result[:80])
placed = base64.urlsafe_b64decode(result[9:-1] + b"=" * (-len(result[9:-1]) % 4))
check(b'id="p1"' in placed and b"transform=" in placed, "placed drawing")
check(job not in b.request(prefix + b"nesting/list?"), "collected job leaves the list")
check(b.request(prefix + b'nesting/cancel?{jobid: "nope", }').startswith(b"_err://vnr/notfound: "), "cancel")

# An announced length past the cap closes the connection after an error.
c = Peer()
c.read_frame()
c.s.sendall(b"\xff\xff\xff\xff")
check(c.read_frame().startswith(b"_err://vnr/frame: "), "oversize frame")
check(c.s.recv(1) == b"", "closed after the oversize frame")
print("ok")
