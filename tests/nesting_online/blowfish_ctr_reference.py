#!/usr/bin/python3
"""Counter-mode Blowfish keystream from python3-cryptography's Blowfish.

Usage: blowfish_ctr_reference.py KEYFILE DATAFILE OUTFILE [KEYFILE DATAFILE OUTFILE ...]
Key rule: zero-padded to 8 bytes, cut to 56. Keystream block n is the
ECB encipherment of n as 8 little-endian bytes.
"""
import sys
import warnings

warnings.simplefilter("ignore")
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

args = sys.argv[1:]
for i in range(0, len(args), 3):
    key = open(args[i], "rb").read()[:56]
    key = key + bytes(max(0, 8 - len(key)))
    data = open(args[i + 1], "rb").read()
    blocks = (len(data) + 7) // 8
    counters = b"".join(n.to_bytes(8, "little") for n in range(blocks))
    enc = Cipher(algorithms.Blowfish(key), modes.ECB()).encryptor()
    stream = enc.update(counters) + enc.finalize()
    out = (int.from_bytes(data, "little") ^ int.from_bytes(stream[: len(data)], "little")).to_bytes(len(data), "little")
    open(args[i + 2], "wb").write(out)
