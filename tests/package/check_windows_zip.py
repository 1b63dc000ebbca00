#!/usr/bin/env python3
"""Checks the Windows package of one build: a single folder holding the program, the
example, the README and the licence (LICENSE.txt, byte for byte the repository's LICENSE).

usage: check_windows_zip.py BUILD_DIR     (such as build/windows-x64, after its package step)
"""

import glob
import os
import sys
import zipfile

EXPECTED = ["vantrope.exe", "vantrope.cfg", "nodelist.099", "points.lst", "binkd-nodes.inc",
            "README.md", "LICENSE.txt"]
LICENSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LICENSE")


def main() -> int:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    zips = glob.glob(os.path.join(sys.argv[1], "vantrope-*-windows.zip"))
    if len(zips) != 1:
        print(f"package check: {len(zips)} Windows packages in {sys.argv[1]}, expected one")
        return 1
    with zipfile.ZipFile(zips[0]) as archive:
        names = archive.namelist()
        folder = os.path.basename(zips[0])[:-len(".zip")]
        missing = [name for name in EXPECTED if f"{folder}/{name}" not in names]
        if missing:
            print(f"package check: {missing} missing from {zips[0]} (it holds {names})")
            return 1
        with open(LICENSE, "rb") as f:
            if archive.read(f"{folder}/LICENSE.txt") != f.read():
                print(f"package check: LICENSE.txt in {zips[0]} is not LICENSE")
                return 1
    print(f"package check: {os.path.basename(zips[0])} holds the program, example, README "
          "and licence")
    return 0


if __name__ == "__main__":
    sys.exit(main())
