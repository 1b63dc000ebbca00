"""A run of the program stopped by strace as it enters one of its writes: what the wrappers
of the end-to-end cases of two runs at once start before the second run."""

import os
import signal
import subprocess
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


class StoppedRun:
    """prefix + [program, "-c", "a.cfg"] under strace, standard output into a.out, fed data,
    stopped as it enters its write number when. stopped is the stopped program's process
    number, or None when the run ended first."""

    def __init__(self, prefix, program, when, data):
        self.process = subprocess.Popen(
            prefix + ["strace", "-o", "first.log", "-e", "trace=write",
                      "-e", f"inject=write:signal=SIGSTOP:when={when}", program, "-c", "a.cfg"],
            stdin=subprocess.PIPE, stdout=open("a.out", "wb"))
        self.feed = threading.Thread(target=self.process.communicate, args=(data,))
        self.feed.start()
        # strace notes the stop in its log as it happens.
        while self.process.poll() is None:
            try:
                with open("first.log", "rb") as f:
                    if b"--- stopped by SIGSTOP ---" in f.read():
                        break
            except FileNotFoundError:
                pass
            time.sleep(0.01)
        self.stopped = child_of(self.process.pid) if self.process.poll() is None else None

    def go_on(self):
        """Lets the stopped run go on and waits for its end: its exit status."""
        if self.stopped is not None:
            os.kill(self.stopped, signal.SIGCONT)
        self.feed.join()
        os.remove("first.log")
        return self.process.returncode
