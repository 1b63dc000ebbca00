"""The nodelist reader: zones, regions and nets, the node lines it offers, its console lines."""

from dataclasses import replace

from harness import NO_LIST_READ, Case, crlf, report, totals

FORMAT = "FORMAT %address% %domain% %hostname%\n"


def config(*lines: str) -> str:
    return "NODEFILE nodes.txt\n" + FORMAT + "".join(line + "\n" for line in lines)


def node(keyword: str, number: str, host: str = "bbs.example.org", flags: str = "CM") -> str:
    """A nodelist line whose flags give host through IBN:host (flags first, then IBN)."""
    return f"{keyword},{number},Some_BBS,Somewhere,Some_Sysop,-Unpublished-,300,{flags},IBN:{host}\r\n"


def plain(keyword: str, number: str) -> str:
    """A nodelist line without IBN."""
    return f"{keyword},{number},Some_BBS,Somewhere,Some_Sysop,-Unpublished-,300,CM,INA:x.example.org\r\n"


def progress(path: str, count: int) -> str:
    return f'* parsing nodelist  : "{path}" [{count}]'


ZONE_NET_LIST = (
    node("", "5", "a.example.org")            # before any Zone line: default zone and net
    + plain("Zone", "2")                      # no IBN: not offered, but zone and net change
    + node("", "7", "b.example.org")          # 2:2/7
    + node("Region", "50", "r.example.org")   # 2:50/0
    + node("Hub", "100", "h.example.org")     # hub is an ordinary node: 2:50/100
    + plain("Host", "123")                    # net 123 without being offered
    + node("Pvt", "9", "p.example.org")       # 2:123/9
    + node("Hold", "10", "hold.example.org")  # never offered
    + node("DOWN", "11", "down.example.org")  # any letter case
    + node("hOsT", "456", "n.example.org")    # 2:456/0, keyword in any case
    + node("", "1", "c.example.org")          # 2:456/1
    + "; a comment line,1,x,x,x,x,x,IBN:comment.example.org\r\n"
    + "\r\n"
    + node(" ", "3", "blank.example.org")     # leading blank: an ordinary node 2:456/3
    + node("Zonetta", "4", "z.example.org")   # first four characters ZONE: a Zone line 4:4/0
    + node("", "1", "d.example.org")          # 4:4/1
)

CASES = [
    Case("zone, region and host lines set zone and net; hold and down lines are never offered",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 1"),
                "nodelist.001": ZONE_NET_LIST},
         stdout=report(progress("nodelist.001", 10), *totals(10, 0, 0, 10)),
         outputs={"nodes.txt": crlf(
             "1:1/5 fidonet a.example.org",
             "2:2/7 fidonet b.example.org",
             "2:50/0 fidonet r.example.org",
             "2:50/100 fidonet h.example.org",
             "2:123/9 fidonet p.example.org",
             "2:456/0 fidonet n.example.org",
             "2:456/1 fidonet c.example.org",
             "2:456/3 fidonet blank.example.org",
             "4:4/0 fidonet z.example.org",
             "4:4/1 fidonet d.example.org")}),
    Case("an empty default zone gives zone and net 0 until the first Zone line",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet"),
                "nodelist.001": node("", "5") + node("Zone", "3", "z.example.org")},
         stdout=report(progress("nodelist.001", 2), *totals(2, 0, 0, 2)),
         outputs={"nodes.txt": crlf("0:0/5 fidonet bbs.example.org",
                                    "3:3/0 fidonet z.example.org")}),
    Case("a Zone line without a comma leaves no zone: its nodes are passed over",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2"),
                "nodelist.001": "Zone\r\n" + node("", "5") + node("Host", "7") + node("", "6")
                                + plain("Zone", "3") + node("", "7")},
         stdout=report(progress("nodelist.001", 1), *totals(1, 0, 0, 1)),
         outputs={"nodes.txt": crlf("3:3/7 fidonet bbs.example.org")}),
    Case("field 1 and the default zone are read as numbers: other texts are passed over",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2:"),
                "nodelist.001": node("", "abc") + node("", "") + node("Zone", "2")
                                + node("", " 1") + node("", "01")},
         stdout=report('? default zone is not a number: "2:"', progress("nodelist.001", 2),
                       *totals(2, 0, 0, 2)),
         outputs={"nodes.txt": crlf("2:2/0 fidonet bbs.example.org",
                                    "2:2/1 fidonet bbs.example.org")}),
    Case("flags after the 255th byte of a line are not seen",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2"),
                "nodelist.001": ",1,x,x,x,x,300," + "A" * 250 + ",IBN:far.example.org\r\n"
                                + node("", "2")},
         stdout=report(progress("nodelist.001", 1), *totals(1, 0, 0, 1)),
         outputs={"nodes.txt": crlf("2:2/2 fidonet bbs.example.org")}),
    Case("a list without hosts prints its count 0",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2"),
                "nodelist.001": plain("", "1") + plain("Zone", "2")},
         stdout=report(progress("nodelist.001", 0), *totals(0, 0, 0, 0)),
         outputs={"nodes.txt": b""}),
    Case("the count includes excluded and duplicate offers",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2", "EXCLUDE 2:2/1"),
                "nodelist.001": node("", "1") + node("", "2") + node("", "02", "late.example.org")},
         stdout=report(progress("nodelist.001", 3), *totals(3, 1, 1, 1)),
         outputs={"nodes.txt": crlf("2:2/2 fidonet bbs.example.org")}),
    Case("lines that carry a blank or control byte into an address are not offered nor counted",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2"),
                "nodelist.001": node("", "100 evil.example") + node("", "1\t")
                                + node("", "7")
                                + node("Host", "25 0") + node("", "1")  # net unusable
                                + node("Host", "250", "h.example.org") + node("", "2")
                                + node("Zone", "3\x7f") + node("", "3")  # zone unusable
                                + node("Zone", "4") + node("", "4")},
         stdout=report(progress("nodelist.001", 5), *totals(5, 0, 0, 5)),
         outputs={"nodes.txt": crlf("2:2/7 fidonet bbs.example.org",
                                    "2:250/0 fidonet h.example.org",
                                    "2:250/2 fidonet bbs.example.org",
                                    "4:4/0 fidonet bbs.example.org",
                                    "4:4/4 fidonet bbs.example.org")}),
    Case("a name that names no file draws the cannot-open warning; with no list read, no node file",
         files={"vantrope.cfg": config("NODELIST missing.001 fidonet 2")},
         stdout=report('? cannot open nodelist: "missing.001"', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5, absent=["nodes.txt"]),
    Case("a pattern that matches nothing draws the cannot-find warning",
         files={"vantrope.cfg": config("NODELISTPATH lists", "NODELIST nodelist.* fidonet 2"),
                "lists/other.txt": node("", "1")},
         stdout=report('? cannot find "nodelist.*" in "lists/"', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5, absent=["nodes.txt"], platform="posix"),
    Case("an entry without a file name reads standard input when no path is configured",
         files={"vantrope.cfg": config("NODELIST")},
         stdin=(node("", "1") + node("", "2")).encode(),
         stdout=report(progress("", 2), *totals(2, 0, 0, 2)),
         outputs={"nodes.txt": crlf("0:0/1  bbs.example.org", "0:0/2  bbs.example.org")}),
    Case("an entry without a file name opens the configured path, a folder, and fails",
         files={"vantrope.cfg": config("NODELISTPATH lists", "NODELIST"),
                "lists/x": ""},
         stdout=report('? cannot open nodelist: "lists/"', *totals(0, 0, 0, 0), NO_LIST_READ),
         status=5, absent=["nodes.txt"], platform="posix"),
    Case("each list starts again from its own default zone; lists are read in configuration order",
         files={"vantrope.cfg": config("NODELIST a.lst fidonet 2", "NODELIST b.lst othernet 3"),
                "a.lst": node("Zone", "5", "z.example.org") + node("", "1"),
                "b.lst": node("", "1", "b.example.org")},
         stdout=report(progress("a.lst", 2), progress("b.lst", 1), *totals(3, 0, 0, 3)),
         outputs={"nodes.txt": crlf("5:5/0 fidonet z.example.org",
                                    "5:5/1 fidonet bbs.example.org",
                                    "3:3/1 othernet b.example.org")}),
    Case("a SUB ends the list wherever it stands; lone CR and LF end lines",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2"),
                "nodelist.001": ",1,x,x,x,x,300,IBN:a.example.org\r"
                                ",2,x,x,x,x,300,IBN:b.example.org\n"
                                ",3,x,x,x,x,300,IBN:c.example.org\x1a\r\n"
                                ",4,x,x,x,x,300,IBN:d.example.org\r\n"},
         stdout=report(progress("nodelist.001", 3), *totals(3, 0, 0, 3)),
         outputs={"nodes.txt": crlf("2:2/1 fidonet a.example.org",
                                    "2:2/2 fidonet b.example.org",
                                    "2:2/3 fidonet c.example.org")}),
]

# The Windows rows of the cases that name a platform: there NODELISTPATH gets a backslash.
_POSIX = {case.name: case for case in CASES if case.platform == "posix"}
CASES += [
    replace(_POSIX["a pattern that matches nothing draws the cannot-find warning"],
            stdout=report('? cannot find "nodelist.*" in "lists\\"', *totals(0, 0, 0, 0),
                          NO_LIST_READ),
            platform="windows"),
    replace(_POSIX["an entry without a file name opens the configured path, a folder, and fails"],
            stdout=report('? cannot open nodelist: "lists\\"', *totals(0, 0, 0, 0),
                          NO_LIST_READ),
            platform="windows"),
]
