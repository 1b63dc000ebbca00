"""The bundled example gives exactly the node file committed beside it."""

import os

from harness import Case

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


def example(name: str) -> bytes:
    with open(os.path.join(EXAMPLES, name), "rb") as f:
        return f.read()


CASES = [
    Case("the example configuration writes examples/binkd-nodes.inc",
         files={name: example(name) for name in ("vantrope.cfg", "nodelist.099", "points.lst")},
         status=0, outputs={"binkd-nodes.inc": example("binkd-nodes.inc")}),
]
