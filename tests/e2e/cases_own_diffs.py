"""A list named by a pattern never picks one of the files its own NODEDIFF lines find,
however their paths are written: the newest of its other matches is the list, and with none
left the list cannot be found. Fixed names, and the NODEDIFF lines of other lists, change
nothing."""

import subprocess

import harness
from harness import NO_LIST_READ, Case, real_data, report, totals

UTC = {"TZ": "UTC"}
DAY = 86400
OLDER, NEWER, NEWEST = 1767225600, 1767225600 + 7 * DAY, 1767225600 + 14 * DAY
FORMAT = "FORMAT node %address%@%domain% %hostname% -"
CONFIG = f"NODEFILE nodes.txt\n{FORMAT}\n"


def node(number, host):
    return f",{number},Node_{number},City,Op,-Unpublished-,300,CM,IBN:{host}\r\n".encode()


def parsed(path, count, kind="nodelist  "):
    return f'* parsing {kind}: "{path}" [{count}]'


def node_lines(*numbers):
    return b"".join(f"node 2:2/{n}@fidonet n{n}.example.org -\r\n".encode() for n in numbers)


def same_as_tqwnet_233(result):
    """The node file is the one that tqwnet.233, the list the diff makes, gives alone."""
    command = list(harness.emulator) + [harness.program, "-c", "ref.cfg"]
    completed = subprocess.run(command, cwd=result.folder, capture_output=True, timeout=60)
    assert completed.returncode == 0, completed.stdout
    assert result.file("nodes.txt") == result.file("ref.txt"), "node files differ"


# Three files that a pattern nl.* matches: an old list, a newer one, and the newest, a diff
# (a copy of a list's first line and commands; here it fits neither list).
LISTS = {"nl.100": node(1, "n1.example.org"),
         "nl.107": node(1, "n1.example.org") + node(2, "n2.example.org"),
         "nl.d14": b";A Nodelist\r\nC1\r\n"}
LIST_TIMES = {"nl.100": OLDER, "nl.107": NEWER, "nl.d14": NEWEST}

CASES = [
    Case("the real tqwNet list and its diff sharing a name give the node file of tqwnet.233",
         files={"vantrope.cfg": CONFIG + "NODELIST tqwnet.* tqwnet 1337\nNODEDIFF tqwnet.d*\n",
                "tqwnet.226": real_data("tqwnet.226"), "tqwnet.d33": real_data("tqwnet.d33"),
                "ref.cfg": f"NODEFILE ref.txt\n{FORMAT}\nNODELISTPATH ref\n"
                           "NODELIST tqwnet.233 tqwnet 1337\n",
                "ref/tqwnet.233": real_data("tqwnet.233")},
         mtimes={"tqwnet.226": OLDER, "tqwnet.d33": NEWEST}, env=UTC,
         stdout=report('* applying nodediff : "tqwnet.d33"', parsed("tqwnet.226", 164),
                       *totals(164, 0, 1, 163)),
         check=same_as_tqwnet_233),
    Case("the newest of the other matches is the list",
         files={"vantrope.cfg": CONFIG + "NODELIST nl.* fidonet 2\nNODEDIFF nl.d*\n", **LISTS},
         mtimes=LIST_TIMES, env=UTC,
         stdout=report(parsed("nl.107", 2), *totals(2, 0, 0, 2)),
         outputs={"nodes.txt": node_lines(1, 2)}),
    Case("a diff's path written another way is still the same file",
         files={"vantrope.cfg": CONFIG + "NODELIST nl.* fidonet 2\nNODEDIFF ./nl.d*\n", **LISTS},
         mtimes=LIST_TIMES, env=UTC,
         stdout=report(parsed("nl.107", 2), *totals(2, 0, 0, 2)),
         outputs={"nodes.txt": node_lines(1, 2)}, platform="posix"),
    Case("a diff named by a fixed name takes no part in the pattern's match either",
         files={"vantrope.cfg": CONFIG + "NODELIST nl.* fidonet 2\nNODEDIFF nl.d14\n", **LISTS},
         mtimes=LIST_TIMES, env=UTC,
         stdout=report(parsed("nl.107", 2), *totals(2, 0, 0, 2)),
         outputs={"nodes.txt": node_lines(1, 2)}),
    Case("in NODELISTPATH",
         files={"vantrope.cfg": CONFIG + "NODELISTPATH lists\nNODELIST nl.* fidonet 2\n"
                                         "NODEDIFF nl.d*\n",
                **{f"lists/{name}": data for name, data in LISTS.items()}},
         mtimes={f"lists/{name}": time for name, time in LIST_TIMES.items()}, env=UTC,
         stdout=report(parsed("lists/nl.107", 2), *totals(2, 0, 0, 2)),
         outputs={"nodes.txt": node_lines(1, 2)}, platform="posix"),
    Case("a pattern that only its own diffs match: the list cannot be found",
         files={"vantrope.cfg": CONFIG + "NODELIST nl.d* fidonet 2\nNODEDIFF nl.d*\n", **LISTS},
         mtimes=LIST_TIMES, env=UTC,
         stdout=report('? cannot find "nl.d*" in ""', *totals(0, 0, 0, 0), NO_LIST_READ),
         status=5, absent=["nodes.txt"]),
    Case("another list's NODEDIFF lines take no part: its pattern picks the diff as before",
         files={"vantrope.cfg": CONFIG + "NODELIST nl.* fidonet 2\n"
                                         "POINTLIST points.* fidonet\nNODEDIFF nl.d*\n",
                "points.lst": b"", **LISTS},
         mtimes=LIST_TIMES, env=UTC,
         stdout=report(parsed("nl.d14", 0), parsed("points.lst", 0, "pointlist "),
                       *totals(0, 0, 0, 0)),
         outputs={"nodes.txt": b""}),
    Case("a fixed list name is read as it is named, also when its diffs would match it",
         files={"vantrope.cfg": CONFIG + "NODELIST nl.d14 fidonet 2\nNODEDIFF nl.d*\n", **LISTS},
         mtimes=LIST_TIMES, env=UTC,
         stdout=report(parsed("nl.d14", 0), *totals(0, 0, 0, 0)),
         outputs={"nodes.txt": b""}),
]

