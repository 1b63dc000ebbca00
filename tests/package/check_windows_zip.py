#!/usr/bin/env python3
"""Checks the Windows package of one build: a single folder holding the program, the
example, the README and the licence; the text files a sysop opens in Notepad (README.md,
vantrope.cfg, LICENSE.txt) with CR LF line ends, each otherwise byte for byte its source
(the README led by its Windows part, which names the oldest Windows it runs on).

usage: check_windows_zip.py BUILD_DIR     (such as build/windows-x64, after its package step)
"""

import glob
import os
import sys
import zipfile

EXPECTED = ["vantrope.exe", "vantrope.cfg", "nodelist.099", "points.lst", "binkd-nodes.inc",
            "README.md", "LICENSE.txt"]
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# Each text file of the package, and the sources it is made of.
TEXTS = {"README.md": ["doc/README-windows.md", "README.md"],
         "vantrope.cfg": ["examples/vantrope.cfg"],
         "LICENSE.txt": ["LICENSE"]}


def with_crlf(data: bytes) -> bytes:
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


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
        for name, sources in TEXTS.items():
            expected = b""
            for source in sources:
                with open(os.path.join(SOURCE, source), "rb") as f:
                    expected += f.read()
            packed = archive.read(f"{folder}/{name}")
            if packed.replace(b"\r\n", b"").count(b"\n") != 0:
                print(f"package check: {name} in {zips[0]} has a line end without CR")
                return 1
            if packed != with_crlf(expected):
                print(f"package check: {name} in {zips[0]} is not {' + '.join(sources)}")
                return 1
        if b"Windows Vista" not in archive.read(f"{folder}/README.md").split(b"\r\n## ")[1]:
            print(f"package check: the README in {zips[0]} does not begin with the Windows "
                  "versions")
            return 1
    print(f"package check: {os.path.basename(zips[0])} holds the program, example, README "
          "and licence, with CR LF line ends")
    return 0


if __name__ == "__main__":
    sys.exit(main())
