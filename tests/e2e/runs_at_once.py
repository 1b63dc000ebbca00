#!/usr/bin/env python3
"""Runs a program twice on one node file that it writes in place, the second run started
while the first is stopped half way through writing that file: a wrapper for the
end-to-end cases of two in-place runs at once, which would otherwise overlap only by
chance.

usage: runs_at_once.py [PREFIX ...] PROGRAM
PREFIX (say setpriv and its options) comes before every command. A run of PROGRAM -c
a.cfg, traced, first learns which writes go to nodes.inc itself (opened without a
temporary file). Then the first run, PROGRAM -c a.cfg, is stopped by strace as it enters
the middle one of them; PROGRAM -c b.cfg starts, and once it waits for the file's lock
(or has ended), the first goes on. Every run gets this script's standard input; the two
runs' standard output goes to a.out and b.out. Exit status 0 when both ended with status
0, else 1.
"""

import os
import re
import shutil
import subprocess
import sys
import time

from stopped_run import StoppedRun


def writes_into_node_file(prefix, program, data):
    """The numbers (among all writes) of the writes into nodes.inc itself."""
    subprocess.run(prefix + ["strace", "-o", "calibration.log", "-e", "trace=openat,write",
                             program, "-c", "a.cfg"],
                   input=data, stdout=subprocess.DEVNULL, check=True)
    node_file = None
    number = 0
    found = []
    with open("calibration.log") as f:
        for line in f:
            opened = re.match(r'openat\(.*"nodes\.inc", O_WRONLY.*\) = (\d+)$', line)
            if opened:
                node_file = opened.group(1)
            written = re.match(r"write\((\d+),", line)
            if written:
                number += 1
                if written.group(1) == node_file:
                    found.append(number)
    os.remove("calibration.log")
    return found


def waits_for_a_lock(pid):
    """True when the process pid waits for a file lock (a line of /proc/locks with ->)."""
    with open("/proc/locks") as f:
        return any("->" in line and f" {pid} " in f" {line} " for line in f)


def main():
    prefix, program = sys.argv[1:-1], sys.argv[-1]
    if prefix:
        # Run as another user, strace must reach the program, whose build folder may be
        # closed to that user: a copy in the case's folder is reached.
        copy = os.path.abspath("program-copy")
        shutil.copy(program, copy)
        os.chmod(copy, 0o755)
        program = copy
    data = sys.stdin.buffer.read()
    writes = writes_into_node_file(prefix, program, data)
    if len(writes) < 3:
        print(f"the node file took only the writes {writes} in place", file=sys.stderr)
        return 1
    first = StoppedRun(prefix, program, writes[len(writes) // 2], data)
    second = subprocess.Popen(prefix + [program, "-c", "b.cfg"], stdin=subprocess.PIPE,
                              stdout=open("b.out", "wb"))
    second.stdin.write(data)
    second.stdin.close()
    deadline = time.monotonic() + 20
    while second.poll() is None and time.monotonic() < deadline:
        if waits_for_a_lock(second.pid):
            break
        time.sleep(0.01)
    first_status = first.go_on()
    second.wait()
    both_done = first_status == 0 and second.returncode == 0
    if prefix:
        os.remove(program)
    return 0 if first.stopped is not None and both_done else 1


if __name__ == "__main__":
    sys.exit(main())
