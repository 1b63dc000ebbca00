#!/usr/bin/env python3
"""Runs a program twice on the same node file, the second run from start to end while the
first is stopped half way through writing: a wrapper for the end-to-end case of two runs
at once, which would otherwise overlap only by chance.

usage: second_run_meanwhile.py PROGRAM
The first run, PROGRAM -c a.cfg, runs under strace, which stops it as it enters its
write number N (N is read from the file "when" in the current folder). Once it has
stopped, PROGRAM -c b.cfg runs to its end; then the first goes on. Both get this script's
standard input; their standard output goes to a.out and b.out. Exit status 0 when both
runs ended with status 0, else 1.
"""

import subprocess
import sys

from stopped_run import StoppedRun


def main():
    program = sys.argv[1]
    data = sys.stdin.buffer.read()
    with open("when") as f:
        when = f.read().strip()
    first = StoppedRun([], program, when, data)
    second = subprocess.run([program, "-c", "b.cfg"], input=data, stdout=open("b.out", "wb"))
    first_status = first.go_on()
    return 0 if first.stopped is not None and first_status == 0 and second.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
