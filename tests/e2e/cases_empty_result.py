"""A run whose node file would hold no line keeps an old node file that has lines, says so
after the totals (and the change report) and ends with status 5, also without MAXSHRINK;
an old file without a line break, an empty one or none is written, and MAXSHRINK decides by
its own rule where it is set."""

import os

from harness import Case, crlf, report, totals

FORMAT = "FORMAT node %address%@%domain% %hostname% -"
# Lists whose every node lacks IBN, as a list that lost its flags.
NO_IBN = b"".join(f",{n},Node_{n},City,Op,-Unpublished-,300,CM,INA:n{n}.example.org\r\n".encode()
                  for n in range(1, 4))
WITH_IBN = b",1,Node_1,City,Op,-Unpublished-,300,CM,IBN:n1.example.org\r\n"
PROGRESS = '* parsing nodelist  : "nodelist.178" [0]'
OLD = crlf("node 2:2/1@fidonet old.example.org -", "node 2:2/2@fidonet old.example.org -")
OLD_TIME = 1700000000


def kept(old_lines: int) -> str:
    return f'! node file kept: "nodes.txt": 0 lines would replace {old_lines}'


def untouched(result):
    seconds = os.stat(os.path.join(result.folder, "nodes.txt")).st_mtime
    assert seconds == OLD_TIME, f"nodes.txt was written to (last write {seconds})"
    leftovers = sorted(set(os.listdir(result.folder)) - {"vantrope.cfg", "nodelist.178",
                                                         "nodes.txt", "points.lst"})
    assert not leftovers, f"the folder also holds {leftovers}"


def empty_case(name, old, old_lines=None, settings=(), lists=("NODELIST nodelist.178 fidonet 2",),
               progress=(PROGRESS,), totals_of=(0, 0, 0, 0), after=(), warnings=(),
               files=None):
    """The list without IBN nodes over the old node file old (bytes, or None for none);
    kept when old_lines is given, else written empty."""
    config = "\n".join(["NODEFILE nodes.txt", FORMAT, *settings, *lists]) + "\n"
    all_files = {"vantrope.cfg": config, "nodelist.178": NO_IBN, **(files or {})}
    if old is not None:
        all_files["nodes.txt"] = old
    is_kept = old_lines is not None
    return Case(name, files=all_files,
                mtimes={"nodes.txt": OLD_TIME} if old is not None else {},
                stdout=report(*warnings, *progress, *totals(*totals_of), *after,
                              *([kept(old_lines)] if is_kept else [])),
                status=5 if is_kept else 0, outputs={"nodes.txt": old if is_kept else b""},
                check=untouched if is_kept else None)


CASES = [
    empty_case("a list without IBN nodes keeps an old file with lines, status 5", OLD, 2),
    empty_case("one LF-ended line is a line: kept", b"node 2:2/1@fidonet old -\n", 1),
    empty_case("an old file without a line break is written", b"node 2:2/1@fidonet old -"),
    empty_case("an empty old file is written", b""),
    empty_case("no old file: an empty one is written", None),
    empty_case("MAXSHRINK 100 writes the empty file", OLD, settings=["MAXSHRINK 100"]),
    empty_case("MAXSHRINK 50 keeps it by its own rule", OLD, 2, settings=["MAXSHRINK 50"]),
    empty_case("a refused MAXSHRINK sets nothing: kept as without one", OLD, 2,
               settings=["MAXSHRINK 150"],
               warnings=['? MAXSHRINK needs a number from 0 to 100: "150"']),
    Case("every node excluded: kept",
         files={"vantrope.cfg": "NODEFILE nodes.txt\n" + FORMAT + "\nEXCLUDE 2:2/*\n"
                                "NODELIST nodelist.178 fidonet 2\n",
                "nodelist.178": WITH_IBN, "nodes.txt": OLD},
         mtimes={"nodes.txt": OLD_TIME},
         stdout=report('* parsing nodelist  : "nodelist.178" [1]', *totals(1, 1, 0, 0),
                       kept(2)),
         status=5, outputs={"nodes.txt": OLD}, check=untouched),
    empty_case("the line follows the change report", OLD, 2, settings=["SHOWCHANGES"],
               after=["* added lines     : 0", "* removed lines   : 2",
                      "- node 2:2/1@fidonet old.example.org -",
                      "- node 2:2/2@fidonet old.example.org -"]),
    # A misspelt list keyword beside a pointlist that is read, without IBN points.
    empty_case("a misspelt NODELIST beside a pointlist read: kept", OLD, 2,
               lists=["NODELSIT nodelist.178 fidonet 2", "POINTLIST points.lst fidonet"],
               files={"points.lst": b"Boss,2:2/1\r\n,1,Point,City,Op,-Unpublished-,300\r\n"},
               progress=['* parsing pointlist : "points.lst" [0]'],
               warnings=["? unknown configuration keyword: NODELSIT"]),
    # Standard output is written as always.
    Case("an empty result on standard output is no kept file",
         files={"vantrope.cfg": "NODEFILE\n" + FORMAT + "\nNODELIST nodelist.178 fidonet 2\n",
                "nodelist.178": NO_IBN},
         stdout=report(PROGRESS, *totals(0, 0, 0, 0))),
]
