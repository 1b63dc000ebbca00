"""The bundled example gives exactly the node file committed beside it, and a report
without warnings (its nodelist's CRC checks)."""

import os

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
