#!/usr/bin/env python3
"""Writes a nodediff for a list that make_nodelist.py wrote: the week after, every 500th
line changed (a node moved to another host) and a node added after every 5000th, the new
first line carrying the new list's CRC, as a weekly FidoNet nodediff does.

usage: make_nodediff.py LIST OUTPUT
"""

import binascii
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    with open(sys.argv[1], "rb") as f:
        text = f.read()
    text = text[:text.find(b"\x1a")] if b"\x1a" in text else text
    lines = text.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    commands = []
    crc = 0
    copied = 0

    def copy_pending() -> None:
        nonlocal copied
        if copied:
            commands.append(b"C%d" % copied)
            copied = 0

    for number, line in enumerate(lines[1:], start=1):
        if number % 500 == 0 and line.startswith(b","):
            copy_pending()
            changed = line.replace(b".example.org", b".moved.example.org")
            commands += [b"D1", b"A1", changed]
            crc = binascii.crc_hqx(changed + b"\r\n", crc)
        else:
            copied += 1
            crc = binascii.crc_hqx(line + b"\r\n", crc)
        if number % 5000 == 0:
            copy_pending()
            added = b",9%d,New_Node,Some_City,Sysop,-Unpublished-,300,CM,IBN:new%d.example.org" % (
                number, number)
            commands += [b"A1", added]
            crc = binascii.crc_hqx(added + b"\r\n", crc)
    copy_pending()
    title = b";A Synthetic Nodelist for benchmarks -- Day number 008 : %05d" % crc
    with open(sys.argv[2], "wb") as f:
        f.write(b"\r\n".join([lines[0], b"D1", b"A1", title] + commands) + b"\r\n\x1a")
    return 0


if __name__ == "__main__":
    sys.exit(main())
