#!/usr/bin/env python3
"""Seeds for the fuzz targets cut from the real published lists, written at run time so
that the lists themselves stay out of the repository.

usage: make_seeds.py OUTPUT_DIR REAL_DATA_DIR
Writes OUTPUT_DIR/<target>/<name>: single lines (with a switches byte in front) for
host_extractor_fuzz, runs of 40 lines with their own line breaks (behind the six settings
bytes of fuzz/list_fuzz_run.h) for the list readers.
"""

import os
import sys

NODELISTS = ["nodelist", "nodelist.002", "FSXNET.220", "tqwnet.233", "net5020.ndl"]
POINTLISTS = ["pnt5020.ndl"]
LINES_PER_SEED = 40
MOST_LINE_SEEDS = 800


def lines_with_breaks(data):
    """The lines of data, each keeping its own line break."""
    lines = data.splitlines(keepends=True)
    return [line for line in lines if line]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    output, real = sys.argv[1], sys.argv[2]
    if not os.path.isdir(real):
        print(f"make_seeds: no real lists in {real}, only the committed seeds are used")
        return 0

    ibn_lines = []
    for name in NODELISTS + POINTLISTS:
        path = os.path.join(real, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        lines = lines_with_breaks(data)
        target = "pointlist_reader_fuzz" if name in POINTLISTS else "nodelist_reader_fuzz"
        for number, start in enumerate(range(0, len(lines), LINES_PER_SEED)):
            # Settings vary from seed to seed: switches, domain, zone, FORMAT, exclusion.
            header = bytes([number % 64, number % 5, number % 6, number % 5, number % 7, 0])
            chunk = b"".join(lines[start:start + LINES_PER_SEED])
            write(os.path.join(output, target), f"{name}.{number:03d}", header + chunk)
        ibn_lines += [line.rstrip(b"\r\n\x1a") for line in lines if b"IBN" in line]

    unique = sorted(set(ibn_lines))
    step = max(1, len(unique) // MOST_LINE_SEEDS)
    for number, line in enumerate(unique[::step]):
        write(os.path.join(output, "host_extractor_fuzz"), f"line{number:04d}",
              bytes([number % 16]) + line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
