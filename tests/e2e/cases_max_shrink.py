"""MAXSHRINK: a run whose node file would lose more than the given percent of the old
file's lines (its LF bytes) keeps the old file untouched, says so after the totals and
ends with status 5. Every case also checks that nothing else was left in the folder."""

import binascii
import os

from harness import Case, crlf, report, totals

FORMAT = "FORMAT node %address%@%domain% %hostname% -"
LIST = b"".join(f",{n},Node_{n},City,Op,-Unpublished-,300,CM,IBN:n{n}.example.org\r\n".encode()
                for n in range(1, 6))
NEW_FILE = crlf(*(f"node 2:2/{n}@fidonet n{n}.example.org -" for n in range(1, 6)))
PROGRESS = '* parsing nodelist  : "nodelist.178" [5]'
OLD_TIME = 1700000000
# The list as published, then cut short after its second node.
PUBLISHED = f";A Nodelist for Friday, June 27, 2025 : {binascii.crc_hqx(LIST, 0):05d}\r\n".encode()
CUT_SHORT = PUBLISHED + LIST[:LIST.index(b",3,")]


def old_file(lines, line_break=b"\r\n"):
    return b"".join(f"node 1:1/{n}@fidonet old.example.org -".encode() + line_break
                    for n in range(lines))


def kept_line(old_lines, new_lines=5, name="nodes.txt"):
    return f'! node file kept: "{name}": {new_lines} lines would replace {old_lines}'


def only(names, links=()):
    """A check: the folder holds exactly these names (no file left half-written), the
    given ones as symbolic links."""
    def check(result):
        found = sorted(os.listdir(result.folder))
        assert found == sorted(set(names)), f"folder holds {found}, expected {sorted(names)}"
        for link in links:
            assert os.path.islink(os.path.join(result.folder, link)), f"{link} is no link"
    return check


def untouched(name):
    def check(result):
        seconds = os.stat(os.path.join(result.folder, name)).st_mtime
        assert seconds == OLD_TIME, f"{name} was written to (last write {seconds})"
    return check


def both(*checks):
    def check(result):
        for one in checks:
            one(result)
    return check


def shrink_case(name, settings, old=None, old_lines=None, warnings=(), excludes=()):
    """The five-node list against an old node file of old (bytes, or None for none),
    which is kept when old_lines is given."""
    config = "\n".join(["NODEFILE nodes.txt", FORMAT, *settings,
                        "NODELIST nodelist.178 fidonet 2",
                        *(f"EXCLUDE {pattern}" for pattern in excludes)]) + "\n"
    files = {"vantrope.cfg": config, "nodelist.178": LIST}
    if old is not None:
        files["nodes.txt"] = old
    written = 5 - len(excludes)
    kept = old_lines is not None
    new_file = b"".join(line + b"\r\n" for line in NEW_FILE.split(b"\r\n")
                        if line and not any(line.startswith(f"node {p}@".encode())
                                            for p in excludes))
    return Case(name, files=files, mtimes={"nodes.txt": OLD_TIME} if old is not None else {},
                stdout=report(*warnings, PROGRESS, *totals(5, len(excludes), 0, written),
                              *([kept_line(old_lines, written)] if kept else [])),
                status=5 if kept else 0, outputs={"nodes.txt": old if kept else new_file},
                check=both(only([*files, "nodes.txt"]),
                           *([untouched("nodes.txt")] if kept else [])))


def bad_value(text):
    return f'? MAXSHRINK needs a number from 0 to 100: "{text}"'


SIX = old_file(6)  # five new lines are 83% of six: kept only by MAXSHRINK 0 to 16

CASES = [
    # Every form of the value, against six old lines.
    shrink_case("MAXSHRINK 0 keeps a file that would lose any line", ["MAXSHRINK 0"], SIX, 6),
    shrink_case("MAXSHRINK 20 lets six lines become five", ["MAXSHRINK 20"], SIX),
    shrink_case("MAXSHRINK 100 never keeps the file", ["MAXSHRINK 100"], old_file(1000)),
    shrink_case("MAXSHRINK 016 with leading zeros keeps it", ["MAXSHRINK 016"], SIX, 6),
    *[shrink_case(f"MAXSHRINK {text!r} is refused and sets nothing", [f"MAXSHRINK {text}"], SIX,
                  warnings=[bad_value(text)])
      for text in ["", "abc", "101", "-1", "+5", "5%"]],
    # The last valid line wins.
    shrink_case("the last MAXSHRINK wins: 0 then 100", ["MAXSHRINK 0", "MAXSHRINK 100"], SIX),
    shrink_case("the last MAXSHRINK wins: 100 then 0", ["MAXSHRINK 100", "MAXSHRINK 0"], SIX, 6),
    shrink_case("a refused MAXSHRINK leaves the one before it", ["MAXSHRINK 0", "MAXSHRINK abc"],
                SIX, 6, warnings=[bad_value("abc")]),
    shrink_case("without MAXSHRINK any file is replaced", [], old_file(1000)),
    # Each side of the boundary N * 100 < L * (100 - percent).
    shrink_case("MAXSHRINK 20: seven lines to five is too many", ["MAXSHRINK 20"],
                old_file(7), 7),
    shrink_case("MAXSHRINK 50: ten lines to five is just allowed", ["MAXSHRINK 50"],
                old_file(10)),
    shrink_case("MAXSHRINK 50: eleven lines to five is too many", ["MAXSHRINK 50"],
                old_file(11), 11),
    shrink_case("MAXSHRINK 0: five lines to five is no loss", ["MAXSHRINK 0"], old_file(5)),
    shrink_case("the new line count is that of the nodes written, after exclusions",
                ["MAXSHRINK 20"], old_file(4), 4, excludes=["2:2/1", "2:2/2"]),
    # The old file.
    shrink_case("no old node file: it is written", ["MAXSHRINK 0"]),
    shrink_case("an empty old node file is replaced", ["MAXSHRINK 0"], b""),
    shrink_case("LF bytes count as lines: seven LF-ended lines are kept", ["MAXSHRINK 20"],
                old_file(7, b"\n"), 7),
    shrink_case("lone CR line ends are no LF bytes: the file counts 0 lines", ["MAXSHRINK 0"],
                old_file(7, b"\r")),
    Case("a node file behind a symbolic link is weighed and kept, the link stays",
         files={"vantrope.cfg": "NODEFILE nodes.txt\n" + FORMAT + "\nMAXSHRINK 20\n"
                                "NODELIST nodelist.178 fidonet 2\n",
                "nodelist.178": LIST, "real.txt": old_file(7)},
         mtimes={"real.txt": OLD_TIME},
         setup=lambda folder: os.symlink("real.txt", os.path.join(folder, "nodes.txt")),
         stdout=report(PROGRESS, *totals(5, 0, 0, 5), kept_line(7)), status=5,
         outputs={"real.txt": old_file(7)},
         check=both(only(["vantrope.cfg", "nodelist.178", "real.txt", "nodes.txt"],
                         links=["nodes.txt"]), untouched("real.txt")),
         platform="posix"),
    Case("standard output is never kept from",
         files={"vantrope.cfg": "NODEFILE\n" + FORMAT + "\nMAXSHRINK 0\n"
                                "NODELIST nodelist.178 fidonet 2\n",
                "nodelist.178": LIST},
         stdout=report(PROGRESS, *totals(5, 0, 0, 5)) + NEW_FILE),
    Case("a device is written as usual",
         files={"vantrope.cfg": "NODEFILE /dev/null\n" + FORMAT + "\nMAXSHRINK 0\n"
                                "NODELIST nodelist.178 fidonet 2\n",
                "nodelist.178": LIST},
         stdout=report(PROGRESS, *totals(5, 0, 0, 5)), platform="posix"),
    Case("a folder is no old node file: the write fails as usual",
         files={"vantrope.cfg": "NODEFILE out\n" + FORMAT + "\nMAXSHRINK 0\n"
                                "NODELIST nodelist.178 fidonet 2\n",
                "nodelist.178": LIST, "out/a": "a\nb\nc\nd\ne\nf\ng\n"},
         stdout=report(PROGRESS, *totals(5, 0, 0, 5), '! cannot write to "out"'), status=3),
    # The run from a scheduler: a list cut short keeps the good node file.
    Case("a list cut short keeps the node file of the good one",
         files={"vantrope.cfg": "NODEFILE nodes.txt\n" + FORMAT + "\nMAXSHRINK 20\n"
                                "NODELIST nodelist.178 fidonet 2\n",
                "nodelist.178": CUT_SHORT,
                "nodes.txt": NEW_FILE},
         mtimes={"nodes.txt": OLD_TIME},
         stdout=report('* parsing nodelist  : "nodelist.178" [2]',
                       '? bad CRC in nodelist: "nodelist.178"', *totals(2, 0, 0, 2),
                       kept_line(5, 2)),
         status=5, outputs={"nodes.txt": NEW_FILE},
         check=both(only(["vantrope.cfg", "nodelist.178", "nodes.txt"]), untouched("nodes.txt"))),
]
