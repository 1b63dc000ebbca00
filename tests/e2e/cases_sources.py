"""Which file a configured list name or pattern reads: fixed names, the newest match of a
pattern, ties, folders, letter case, a directory part, timestamps beyond 2043, and paths
that would pass 255 bytes."""

import os
from dataclasses import replace

from harness import NO_LIST_READ, Case, crlf, report, totals

UTC = {"TZ": "UTC"}
JAN_2026 = 1767225600  # 2026-01-01 00:00:00 UTC, an even second
# A folder whose path, with the separator NODELISTPATH gets, has 243 bytes: with
# "nodelist.999" a path has 255 bytes, with "nodelist.99999999" 260.
DEEP = "d" * 120 + "/" + "e" * 121


def config(*lines: str) -> str:
    return "NODEFILE nodes.txt\nFORMAT %address% %hostname%\n" + "".join(l + "\n" for l in lines)


def one_node(host: str) -> str:
    return f",1,x,x,x,x,300,IBN:{host}\r\n"


def read(path: str) -> bytes:
    """The console and node file of a run that read the one node of the file at path."""
    return report(f'* parsing nodelist  : "{path}" [1]', *totals(1, 0, 0, 1))


def node_file(host: str) -> dict:
    return {"nodes.txt": crlf(f"2:2/1 {host}")}


def make_folder(name: str):
    return lambda folder: os.makedirs(os.path.join(folder, name))


CASES = [
    Case("a fixed name is NODELISTPATH followed by the name",
         files={"vantrope.cfg": config("NODELISTPATH lists/", "NODELIST nodelist.178 fidonet 2"),
                "lists/nodelist.178": one_node("fixed.example.org")},
         stdout=read("lists/nodelist.178"), outputs=node_file("fixed.example.org"),
         platform="posix"),
    Case("of several matches the newest is read, whatever the names",
         files={"vantrope.cfg": config("NODELIST nodelist.* fidonet 2"),
                "nodelist.365": one_node("december.example.org"),
                "nodelist.003": one_node("january.example.org")},
         mtimes={"nodelist.365": JAN_2026 - 86400 * 10, "nodelist.003": JAN_2026 + 86400 * 2},
         env=UTC, stdout=read("nodelist.003"), outputs=node_file("january.example.org")),
    Case("times within one two-second step are equal, and the name sorting last wins the tie",
         files={"vantrope.cfg": config("NODELIST nodelist.* fidonet 2"),
                "nodelist.b": one_node("b.example.org"),
                "nodelist.a": one_node("a.example.org"),
                "nodelist.c": one_node("c.example.org")},
         mtimes={"nodelist.a": JAN_2026 + 1.9, "nodelist.b": JAN_2026, "nodelist.c": JAN_2026 - 1},
         env=UTC, stdout=read("nodelist.b"), outputs=node_file("b.example.org"), platform="posix"),
    Case("names match without regard to letter case, and a newer matching folder is passed over",
         files={"vantrope.cfg": config("NODELIST nodelist.* fidonet 2"),
                "NODELIST.Z99": one_node("upper.example.org"),
                "nodelist.001": one_node("lower.example.org")},
         mtimes={"NODELIST.Z99": JAN_2026 + 10, "nodelist.001": JAN_2026},
         setup=make_folder("nodelist.dir"),
         env=UTC, stdout=read("NODELIST.Z99"), outputs=node_file("upper.example.org")),
    Case("names beginning with a dot take part like any other",
         files={"vantrope.cfg": config("NODELIST *nodelist* fidonet 2"),
                ".nodelist": one_node("hidden.example.org"),
                "nodelist": one_node("plain.example.org")},
         mtimes={".nodelist": JAN_2026 + 10, "nodelist": JAN_2026},
         env=UTC, stdout=read(".nodelist"), outputs=node_file("hidden.example.org"),
         platform="posix"),
    Case("a pattern that matches only folders finds nothing",
         files={"vantrope.cfg": config("NODELIST nodelist.* fidonet 2")},
         setup=make_folder("nodelist.dir"),
         stdout=report('? cannot find "nodelist.*" in ""', *totals(0, 0, 0, 0), NO_LIST_READ),
         status=5, absent=["nodes.txt"]),
    Case("a pattern with a directory part searches there and reads the file it found",
         files={"vantrope.cfg": config("NODELISTPATH lists", "NODELIST net/nodelist.??? fidonet 2"),
                "lists/net/nodelist.178": one_node("sub.example.org"),
                "lists/nodelist.179": one_node("top.example.org")},
         stdout=read("lists/net/nodelist.178"), outputs=node_file("sub.example.org"),
         platform="posix"),
    Case("wildcards in the directory part find nothing",
         files={"vantrope.cfg": config("NODELIST n*/nodelist.178 fidonet 2"),
                "net/nodelist.178": one_node("sub.example.org")},
         stdout=report('? cannot find "n*/nodelist.178" in ""', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5, absent=["nodes.txt"], platform="posix"),
    Case("files dated 2044 and later order by their true date",
         files={"vantrope.cfg": config("NODELIST nodelist.* fidonet 2"),
                "nodelist.a": one_node("y2050.example.org"),
                "nodelist.b": one_node("y2030.example.org")},
         mtimes={"nodelist.a": 2524608000, "nodelist.b": 1893456000},  # 2050 and 2030
         env=UTC, stdout=read("nodelist.a"), outputs=node_file("y2050.example.org")),
    Case("files dated before 1980 count as 1980-01-01 and tie",
         files={"vantrope.cfg": config("NODELIST nodelist.* fidonet 2"),
                "nodelist.a": one_node("y1975.example.org"),
                "nodelist.b": one_node("y1970.example.org")},
         mtimes={"nodelist.a": 157766400, "nodelist.b": 0},
         env=UTC, stdout=read("nodelist.b"), outputs=node_file("y1970.example.org"),
         platform="posix"),
    # A path is never cut to 255 bytes, where it would name another file.
    Case("a match whose path would pass 255 bytes takes no part, though it is the newest",
         files={"vantrope.cfg": config(f"NODELISTPATH {DEEP}", "NODELIST nodelist.* fidonet 2"),
                f"{DEEP}/nodelist.99999999": one_node("newest.example.org"),
                f"{DEEP}/nodelist.998": one_node("998.example.org"),
                f"{DEEP}/nodelist.999": one_node("999.example.org")},
         mtimes={f"{DEEP}/nodelist.99999999": JAN_2026 + 20,
                 f"{DEEP}/nodelist.998": JAN_2026 + 10, f"{DEEP}/nodelist.999": JAN_2026},
         stdout=read(f"{DEEP}/nodelist.998"), outputs=node_file("998.example.org"),
         platform="posix"),
    Case("a pattern whose only match would pass 255 bytes finds nothing",
         files={"vantrope.cfg": config(f"NODELISTPATH {DEEP}", "NODELIST nodelist.* fidonet 2"),
                f"{DEEP}/nodelist.99999999": one_node("newest.example.org")},
         stdout=report(f'? cannot find "nodelist.*" in "{DEEP}/"', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5, absent=["nodes.txt"], platform="posix"),
    Case("a fixed name whose path would pass 255 bytes is not opened, though the cut path "
         "names a file",
         files={"vantrope.cfg": config(f"NODELISTPATH {DEEP}", "NODELIST nodelist.99999999 "
                                       "fidonet 2", "POINTLIST points.1234567 fidonet"),
                f"{DEEP}/nodelist.99999999": one_node("long.example.org"),
                f"{DEEP}/nodelist.999": one_node("cut.example.org"),
                f"{DEEP}/points.12345": "Boss,2:2/1\r\n,1,x,x,x,x,300,IBN:cut.example.org\r\n"},
         stdout=report(f'? cannot open nodelist: "{DEEP}/nodelist.999"',
                       f'? cannot open pointlist: "{DEEP}/points.12345"', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5, absent=["nodes.txt"], platform="posix"),
]

# The Windows rows of the cases that name a platform: NODELISTPATH gets a backslash, and the
# system's own search matches the names and gives their order (ascending on NTFS and under
# Wine, so ties go as above; Wine shows names beginning with "." as hidden files, which
# take part like any other).
_POSIX = {case.name: case for case in CASES if case.platform == "posix"}
CASES += [
    replace(_POSIX["a fixed name is NODELISTPATH followed by the name"],
            stdout=read("lists/\\nodelist.178"), platform="windows"),
    replace(_POSIX["times within one two-second step are equal, and the name sorting last wins "
                   "the tie"],
            name="times within one two-second step are equal, and the entry returned later wins",
            platform="windows"),
    replace(_POSIX["names beginning with a dot take part like any other"],
            name="hidden files take part like any other", platform="windows"),
    replace(_POSIX["a pattern with a directory part searches there and reads the file it found"],
            stdout=read("lists\\net/nodelist.178"), platform="windows"),
    replace(_POSIX["wildcards in the directory part find nothing"], platform="windows"),
    replace(_POSIX["files dated before 1980 count as 1980-01-01 and tie"], platform="windows"),
]
