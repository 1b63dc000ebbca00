"""The bundled example gives exactly the node file committed beside it, and a report
without warnings (its nodelist's CRC checks); the README's cron line, run on it, mails
only what needs a look."""

import os
import subprocess

import harness
from harness import Case

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def example(name: str) -> bytes:
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


def no_warning(stdout: bytes) -> None:
    warnings = [line for line in stdout.split(b"\r\n") if line.startswith((b"?", b"!"))]
    assert not warnings, f"the example's report warns: {warnings}"


CASES = [
    Case("the example configuration writes examples/binkd-nodes.inc",
         files={name: example(name) for name in ("vantrope.cfg", "nodelist.099", "points.lst")},
         status=0, outputs={"binkd-nodes.inc": example("binkd-nodes.inc")},
         check=lambda result: no_warning(result.stdout)),
]


README = os.path.join(EXAMPLES, "..", "README.md")


def cron_line() -> str:
    """The command of the README's cron line, after its five time fields."""
    with open(README, encoding="utf-8") as f:
        for line in f:
            if line.startswith("30 3 * * 6"):
                return line.split(None, 5)[5].strip()
    raise AssertionError("README.md has no cron line")


def cron_mails_only_news(result) -> None:
    """The README's cron line, run in the example's folder with this program and a
    stand-in for systemctl: it prints (cron mails) the report of a run that changed the
    node file, nothing for a run that changed nothing, and the report of a failed run; it
    reloads binkd only after a run that wrote the node file."""
    folder = result.folder
    bin_folder = os.path.join(folder, "bin")
    os.mkdir(bin_folder)
    os.symlink(os.path.abspath(harness.program), os.path.join(bin_folder, "vantrope"))
    with open(os.path.join(bin_folder, "systemctl"), "w") as f:
        f.write(f"#!/bin/sh\necho \"$*\" >> '{folder}/reloads'\n")
    os.chmod(os.path.join(bin_folder, "systemctl"), 0o755)
    command = cron_line().replace("/var/spool/fido", folder, 1)
    env = {"PATH": bin_folder + ":/usr/bin:/bin"}

    def cron():
        return subprocess.run(["sh", "-c", command], env=env, capture_output=True,
                              timeout=60).stdout

    def reloads():
        path = os.path.join(folder, "reloads")
        return open(path).read().count("reload binkd") if os.path.exists(path) else 0

    os.remove(os.path.join(folder, "binkd-nodes.inc"))
    first = cron()
    assert b"+ node 2:5099/1@fidonet" in first, f"a first run mails its new lines: {first!r}"
    assert reloads() == 1
    assert cron() == b"", "a run that changed nothing mails nothing"
    assert reloads() == 2
    os.rename(os.path.join(folder, "nodelist.099"), os.path.join(folder, "moved"))
    failed = cron()
    assert b"! node file kept" in failed, f"a kept node file is mailed: {failed!r}"
    assert reloads() == 2, "binkd is reloaded only after a run that wrote the node file"


CASES.append(
    Case("the README's cron line mails only a run that changed or kept the node file",
         files={name: example(name) for name in ("vantrope.cfg", "nodelist.099", "points.lst")},
         check=cron_mails_only_news, platform="posix"))
