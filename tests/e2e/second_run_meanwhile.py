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

import os
import signal
import subprocess
import sys
import threading
import time


def child_of(parent):
    """The process whose parent is parent, or None."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == parent:
                return int(entry)
    return None


def main():
    program = sys.argv[1]
    data = sys.stdin.buffer.read()
    with open("when") as f:
        when = f.read().strip()
    first = subprocess.Popen(["strace", "-o", "first.log", "-e", "trace=write",
                              "-e", f"inject=write:signal=SIGSTOP:when={when}",
                              program, "-c", "a.cfg"],
                             stdin=subprocess.PIPE, stdout=open("a.out", "wb"))
    feed = threading.Thread(target=first.communicate, args=(data,))
    feed.start()
    # strace notes the stop in its log as it happens.
    while first.poll() is None:
        try:
            with open("first.log", "rb") as f:
                if b"--- stopped by SIGSTOP ---" in f.read():
                    break
        except FileNotFoundError:
            pass
        time.sleep(0.01)
    stopped = child_of(first.pid) if first.poll() is None else None
    second = subprocess.run([program, "-c", "b.cfg"], input=data, stdout=open("b.out", "wb"))
    if stopped is not None:
        os.kill(stopped, signal.SIGCONT)
    feed.join()
    os.remove("first.log")
    return 0 if stopped is not None and first.returncode == 0 and second.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
