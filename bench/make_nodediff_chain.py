#!/usr/bin/env python3
"""Writes a chain of weekly nodediffs for a list that make_nodelist.py wrote: each one the
week after the one before, with a few hundred lines changed (nodes moved to another host)
and its new first line carrying the new list's CRC. The diffs are dated a week apart, the
last one newest, and the first applies to the list itself.

usage: make_nodediff_chain.py LIST COUNT OUTPUT_PREFIX   (writes PREFIX.001 to PREFIX.COUNT)
"""

import binascii
import os
import sys

WEEK = 7 * 24 * 3600


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    list_path, count, prefix = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(list_path, "rb") as f:
        text = f.read()
    text = text[:text.find(b"\x1a")] if b"\x1a" in text else text
    lines = text.split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    dated = os.stat(list_path).st_mtime
    for week in range(1, count + 1):
        commands = []
        copied = 0
        crc = 0
        new_lines = [b""]
        for number, line in enumerate(lines[1:], start=1):
            if (number + week * 37) % 500 == 0 and line.startswith(b","):
                if copied:
                    commands.append(b"C%d" % copied)
                    copied = 0
                line = line.replace(b".example.org", b".w%d.example.org" % week, 1)
                commands += [b"D1", b"A1", line]
            else:
                copied += 1
            crc = binascii.crc_hqx(line + b"\r\n", crc)
            new_lines.append(line)
        if copied:
            commands.append(b"C%d" % copied)
        title = b";A Synthetic Nodelist for benchmarks -- Day number %03d : %05d" % (
            1 + 7 * week, crc)
        new_lines[0] = title
        path = "%s.%03d" % (prefix, week)
        with open(path, "wb") as f:
            f.write(b"\r\n".join([lines[0], b"D1", b"A1", title] + commands) + b"\r\n\x1a")
        os.utime(path, (dated + week * WEEK, dated + week * WEEK))
        lines = new_lines
    return 0


if __name__ == "__main__":
    sys.exit(main())
