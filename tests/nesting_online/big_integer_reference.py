#!/usr/bin/python3
"""Big-integer results from Python's int for lines "op a b [m]".

Ops: add, sub, mul, divmod (quotient and remainder), floordivmod (signed,
rounded toward minus infinity), powmod. One line of decimal results per input line.
"""
import sys

for line in open(sys.argv[1]):
    parts = line.split()
    if not parts:
        continue
    op, args = parts[0], [int(x) for x in parts[1:]]
    if op == "add":
        print(args[0] + args[1])
    elif op == "sub":
        print(args[0] - args[1])
    elif op == "mul":
        print(args[0] * args[1])
    elif op in ("divmod", "floordivmod"):
        q, r = divmod(args[0], args[1])
        print(q, r)
    elif op == "powmod":
        print(pow(args[0], args[1], args[2]))
