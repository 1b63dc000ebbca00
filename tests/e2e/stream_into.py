#!/usr/bin/env python3
"""Runs a program with a generated stream on its standard input and records the
program's peak resident memory: a wrapper for end-to-end cases whose input is too large to
hold in memory.

usage: stream_into.py GENERATOR --rss-file FILE -- PROGRAM [ARGS...]
GENERATOR is one of:
  nodelist-gigabyte    1 GiB of nodelist lines without IBN, and three IBN nodes 0:0/0,
                       0:0/511 and 0:0/1023 (hosts n0.example, ...) after the first, the
                       512th and the last MiB
  ascending-nodes:N    a Zone line for zone 1, then N distinct IBN nodes in ascending
                       order, 65536 to a net from net 1 on (host h.example)
  ascending-nodes-and-first:N  the same, then the first node again
The program's standard output and exit status are passed on; FILE receives its peak
resident set size in KiB.
"""

import os
import subprocess
import sys

MIB = 1024 * 1024


def nodelist_gigabyte():
    filler = b",1,Sys,Loc,Op,-Unpublished-,300,CM,XA\r\n"  # 40 bytes, no IBN
    count = MIB // len(filler)
    chunk = filler * count
    chunk += b";" + b"x" * (MIB - len(chunk) - 3) + b"\r\n"
    assert len(chunk) == MIB
    for number in range(1024):
        yield chunk
        if number in (0, 511, 1023):
            yield f",{number},Sys,Loc,Op,-Unpublished-,300,CM,IBN:n{number}.example\r\n".encode()


def ascending_nodes(count, first_again=False):
    yield b"Zone,1,Zone,Loc,Op,-Unpublished-,300,CM\r\n"
    lines = []
    for index in range(count):
        net, node = divmod(index, 65536)
        if node == 0:
            lines.append(f"Host,{net + 1},Net,Loc,Op,-Unpublished-,300,CM\r\n")
        lines.append(f",{node},Sys,Loc,Op,-Unpublished-,300,IBN:h.example\r\n")
        if len(lines) >= 65536:
            yield "".join(lines).encode()
            lines = []
    if first_again:
        lines.append("Host,1,Net,Loc,Op,-Unpublished-,300,CM\r\n")
        lines.append(",0,Sys,Loc,Op,-Unpublished-,300,IBN:again.example\r\n")
    yield "".join(lines).encode()


def generator(name):
    if name == "nodelist-gigabyte":
        return nodelist_gigabyte()
    kind, _, count = name.partition(":")
    if kind == "ascending-nodes":
        return ascending_nodes(int(count))
    if kind == "ascending-nodes-and-first":
        return ascending_nodes(int(count), first_again=True)
    sys.exit(f"stream_into: unknown generator {name!r}")


def main():
    arguments = sys.argv[1:]
    if len(arguments) < 5 or arguments[1] != "--rss-file" or arguments[3] != "--":
        sys.exit(__doc__)
    name, rss_file, command = arguments[0], arguments[2], arguments[4:]
    stream = generator(name)
    child = subprocess.Popen(command, stdin=subprocess.PIPE)
    try:
        for block in stream:
            child.stdin.write(block)
    except BrokenPipeError:
        pass  # the program stopped reading: its status tells why
    try:
        child.stdin.close()
    except BrokenPipeError:
        pass
    _, status, usage = os.wait4(child.pid, 0)
    with open(rss_file, "w") as f:
        f.write(f"{usage.ru_maxrss}\n")
    return os.waitstatus_to_exitcode(status)


if __name__ == "__main__":
    sys.exit(main())
