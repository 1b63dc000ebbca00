#!/usr/bin/env python3
"""Seeds for the fuzz targets cut from the real published lists (tests/data/real), written
at run time so that the committed corpus stays small.

usage: make_seeds.py OUTPUT_DIR [REAL_DATA_DIR]   (default: tests/data/real)
Writes OUTPUT_DIR/<target>/<name>: single lines (with a switches byte in front) for
host_extractor_fuzz, runs of 40 lines with their own line breaks (behind the six settings
bytes of fuzz/list_fuzz_run.h) for the list readers, and for nodediff_fuzz the real tqwNet
list with its nodediff and short diffs made from runs of lines (behind its three bytes).
"""

import difflib
import os
import sys

NODELISTS = ["nodelist", "nodelist.002", "FSXNET.220", "tqwnet.233", "net5020.ndl"]
POINTLISTS = ["pnt5020.ndl"]
LINES_PER_SEED = 40
MOST_LINE_SEEDS = 800
DEFAULT_REAL_DATA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                     "data", "real")


def lines_with_breaks(data):
    """The lines of data, each keeping its own line break."""
    lines = data.splitlines(keepends=True)
    return [line for line in lines if line]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def diff_lines(old, new):
    """The commands of a nodediff that turns the lines old into the lines new."""
    out = [old[0]]
    matcher = difflib.SequenceMatcher(a=old, b=new, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            out.append(b"C%d" % (i2 - i1))
            continue
        if i2 > i1:
            out.append(b"D%d" % (i2 - i1))
        if j2 > j1:
            out.append(b"A%d" % (j2 - j1))
            out.extend(new[j1:j2])
    return b"".join(line + b"\r\n" for line in out)


def nodediff_seeds(output, real):
    with open(os.path.join(real, "tqwnet.226"), "rb") as f:
        old = f.read()
    with open(os.path.join(real, "tqwnet.d33"), "rb") as f:
        diff = f.read()
    folder = os.path.join(output, "nodediff_fuzz")
    for number, header in enumerate([bytes([0, 0xFF, 0xFF]), bytes([2, 3, 7])]):
        write(folder, f"tqwnet.{number}", header + old + b"\0\0" + diff)
    lines = [line.rstrip(b"\r\n\x1a") for line in lines_with_breaks(old)]
    for number, start in enumerate(range(0, 200, 20)):
        before = lines[start:start + 12]
        after = before[:2] + before[4:9] + [b",999,New_Node,City,Op,-Unpublished-,300,IBN"] + before[10:]
        text = b"".join(line + b"\r\n" for line in before)
        write(folder, f"short.{number:02d}",
              bytes([1 | (number & 2), number, 40 - number]) + text + b"\0\0"
              + diff_lines(before, [b";new title"] + after))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    output = sys.argv[1]
    real = sys.argv[2] if len(sys.argv) == 3 else DEFAULT_REAL_DATA_DIR
    missing = [name for name in NODELISTS + POINTLISTS
               if not os.path.isfile(os.path.join(real, name))]
    if missing:
        print(f"make_seeds: the real lists {missing} are not in {real}")
        return 1

    ibn_lines = []
    for name in NODELISTS + POINTLISTS:
        with open(os.path.join(real, name), "rb") as f:
            data = f.read()
        lines = lines_with_breaks(data)
        target = "pointlist_reader_fuzz" if name in POINTLISTS else "nodelist_reader_fuzz"
        for number, start in enumerate(range(0, len(lines), LINES_PER_SEED)):
            # Settings vary from seed to seed: switches, domain, zone, FORMAT, exclusion.
            header = bytes([number % 64, number % 5, number % 6, number % 5, number % 7, 0])
            chunk = b"".join(lines[start:start + LINES_PER_SEED])
            write(os.path.join(output, target), f"{name}.{number:03d}", header + chunk)
        ibn_lines += [line.rstrip(b"\r\n\x1a") for line in lines if b"IBN" in line]

    nodediff_seeds(output, real)
    unique = sorted(set(ibn_lines))
    step = max(1, len(unique) // MOST_LINE_SEEDS)
    for number, line in enumerate(unique[::step]):
        write(os.path.join(output, "host_extractor_fuzz"), f"line{number:04d}",
              bytes([number % 16]) + line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
