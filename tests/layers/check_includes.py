#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a folder above its own.

The folders stand in one order, from the bottom up; a file may include headers of its own
folder and of the folders below it, never above. Folders not in the order, and includes
of a folder that does not exist, fail too, so that a new folder gets its place here.
The test support in testing/ stands above them all: only unit tests (x_test.cc) and the
support itself may include it, so the program never depends on it.

usage: check_includes.py [SOURCE_ROOT]   (default: the src/ folder beside tests/)
"""
import pathlib
import re
import sys

# Bottom first, in the order of the pipeline: bounded texts and numbers; the operating
# system; byte sources and line files; archives; the nodediffs that bring a list file up to
# date; the configuration; the node registry; the list readers that fill it; the node file
# made from it; the program.
LAYERS = ["text", "platform", "io", "archive", "nodediff", "config", "registry", "lists",
          "nodefile", "app"]
TEST_SUPPORT = "testing"

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.MULTILINE)


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                        pathlib.Path(__file__).resolve().parents[2] / "src")
    rank = {name: index for index, name in enumerate(LAYERS)}
    rank[TEST_SUPPORT] = len(LAYERS)
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cc") or not path.is_file():
            continue
        folder = path.relative_to(root).parts[0]
        if folder not in rank:
            faults.append(f"{path}: folder '{folder}' has no place in the layer order")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            if target not in rank:
                faults.append(f"{path}:{line}: includes '{target}/', which is no layer")
            elif target == TEST_SUPPORT:
                if folder != TEST_SUPPORT and not path.name.endswith("_test.cc"):
                    faults.append(f"{path}:{line}: includes the test support, which only "
                                  "tests may")
            elif rank[target] > rank[folder]:
                faults.append(f"{path}:{line}: {folder}/ includes {target}/, a layer above it")
    for fault in faults:
        print(fault)
    if not faults:
        print(f"includes point down: {' <- '.join(LAYERS)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
