"""The node registry seen through whole runs: first offers win, the order of domains and
addresses, exclusions and duplicates in the totals, and the limit of 4,194,304 entries."""

import os

from harness import BANNER, Case, crlf, report, totals

FORMAT = "FORMAT %domain%|%address%|%hostname%\n"


def config(*lines: str) -> str:
    return "NODEFILE nodes.txt\n" + FORMAT + "".join(line + "\n" for line in lines)


def node(keyword: str, number: str, host: str = "bbs.example.org") -> str:
    return f"{keyword},{number},Some_BBS,Somewhere,Some_Sysop,-Unpublished-,300,CM,IBN:{host}\r\n"


def plain(keyword: str, number: str) -> str:
    """A line without IBN: never offered, but Zone and Host lines still set zone and net."""
    return f"{keyword},{number},Some_BBS,Somewhere,Some_Sysop,-Unpublished-,300,CM\r\n"


def point(number: str, host: str = "point.example.org") -> str:
    return f",{number},Point,Somewhere,Some_Sysop,-Unpublished-,300,IBN:{host}\r\n"


def nodelist(path: str, count: int) -> str:
    return f'* parsing nodelist  : "{path}" [{count}]'


def pointlist(path: str, count: int) -> str:
    return f'* parsing pointlist : "{path}" [{count}]'


NET_250 = plain("Zone", "2") + plain("Host", "250")

# One list that offers 2:250/100, 2:250/100.1, 2:250/1000 and 2:2501/1, read as two
# domains, for the exclusion cases.
EXCLUSION_LIST = (NET_250 + node("", "100", "node.example.org") + node("", "1000")
                  + plain("Host", "2501") + node("", "1"))
EXCLUSION_POINTS = "Boss,2:250/100\r\n" + point("1")


def exclusion_case(name, patterns, kept, excluded):
    lines = ["EXCLUDE " + pattern for pattern in patterns]
    lines += ["NODELIST nodelist.001 fidonet 2", "NODELIST nodelist.001 othernet 2",
              "POINTLIST points.001 fidonet"]
    held = sorted(kept, key=lambda entry: (entry[0].encode(), entry[1]))
    return Case(
        name,
        files={"vantrope.cfg": config(*lines), "nodelist.001": EXCLUSION_LIST,
               "points.001": EXCLUSION_POINTS},
        stdout=report(nodelist("nodelist.001", 3), nodelist("nodelist.001", 3),
                      pointlist("points.001", 1), *totals(7, excluded, 0, 7 - excluded)),
        outputs={"nodes.txt": crlf(*(f"{domain}|{address}|{host}" for domain, _, address, host in held))})


def entry(domain, address, host="bbs.example.org"):
    """(domain, sort key, address, host) with the sort key of the addresses used here."""
    zone, rest = address.split(":")
    net, rest = rest.split("/")
    node_part, _, point_part = rest.partition(".")
    key = (int(zone), int(net), int(node_part), int(point_part) if point_part else -1)
    return (domain, key, address, host)


ALL_EXCLUSION_ENTRIES = [
    entry("fidonet", "2:250/100", "node.example.org"),
    entry("fidonet", "2:250/1000"),
    entry("fidonet", "2:2501/1"),
    entry("othernet", "2:250/100", "node.example.org"),
    entry("othernet", "2:250/1000"),
    entry("othernet", "2:2501/1"),
    entry("fidonet", "2:250/100.1", "point.example.org"),
]


def without(*addresses):
    return [e for e in ALL_EXCLUSION_ENTRIES if e[2] not in addresses]


def _many_nodes(count: int):
    """Writes a nodelist of count distinct nodes, 10,000 to a net."""
    def setup(folder: str) -> None:
        with open(os.path.join(folder, "nodelist.001"), "wb") as f:
            lines = []
            for number in range(count):
                if number % 10000 == 0:
                    lines.append(b"Host,%d\r\n" % (number // 10000 + 1))
                lines.append(b",%d,,,,,,IBN:h.example\r\n" % (number % 10000))
                if len(lines) >= 100000:
                    f.write(b"".join(lines))
                    lines.clear()
            f.write(b"".join(lines))
    return setup


def _threaded_list():
    """60,000 lines: nets out of order, each given twice (the second time with other hosts),
    with comment, Hold and odd lines among them; the node file it must give."""
    lines, first_hosts = [plain("Zone", "2")], {}
    for copy in range(2):
        for net in sorted(range(1, 301), key=lambda n: (n * 7919) % 301):
            lines.append(plain("Host", str(net)))
            for number in range(1, 99):
                if number % 17 == 0:
                    lines.append(";A comment line\r\n" if copy else plain("Hold", str(number)))
                    continue
                host = f"n{number}.net{net}.copy{copy}.example.org"
                lines.append(node("", str(number), host))
                first_hosts.setdefault((net, number), host)
            lines.append(node("", "abc"))
    nodes = crlf(*(f"fidonet|2:{net}/{number}|{host}"
                   for (net, number), host in sorted(first_hosts.items())))
    return "".join(lines), len(first_hosts), nodes


THREADED_LIST, THREADED_NODES, THREADED_NODE_FILE = _threaded_list()


def threaded_case(threads):
    offers = 2 * THREADED_NODES
    return Case(f"a long list parsed on {threads} threads gives what one thread gives",
                files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2"),
                       "nodelist.001": THREADED_LIST},
                env={"VANTROPE_THREADS": str(threads)},
                stdout=report(nodelist("nodelist.001", offers),
                              *totals(offers, 0, THREADED_NODES, THREADED_NODES)),
                outputs={"nodes.txt": THREADED_NODE_FILE})


CASES = [
    threaded_case(1),
    threaded_case(3),
    threaded_case(16),
    Case("the first offer of a node wins with its host; later equal offers are duplicates",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2"),
                "nodelist.001": NET_250 + node("", "100", "first.example.org")
                + node("", "100", "second.example.org") + node("", "0100", "third.example.org")},
         stdout=report(nodelist("nodelist.001", 3), *totals(3, 0, 2, 1)),
         outputs={"nodes.txt": crlf("fidonet|2:250/100|first.example.org")}),

    Case("domains sort by their bytes: the empty domain first, FidoNet before fidonet",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2",
                                       "NODELIST nodelist.001 FidoNet 2",
                                       "POINTLIST points.001"),
                "nodelist.001": NET_250 + node("", "100"),
                "points.001": "Boss,2:250/100\r\n" + point("1")},
         stdout=report(nodelist("nodelist.001", 1), nodelist("nodelist.001", 1),
                       pointlist("points.001", 1), *totals(3, 0, 0, 3)),
         outputs={"nodes.txt": crlf("|2:250/100.1|point.example.org",
                                    "FidoNet|2:250/100|bbs.example.org",
                                    "fidonet|2:250/100|bbs.example.org")}),

    Case("addresses sort part by part as numbers, a node before its points, in any order",
         files={"vantrope.cfg": config("POINTLIST points.001 fidonet",
                                       "NODELIST nodelist.001 fidonet 2"),
                "points.001": "Boss,2:250/100\r\n" + point("10") + point("2"),
                "nodelist.001": plain("Zone", "2") + plain("Host", "251") + node("", "1")
                + plain("Host", "250") + node("", "100") + node("", "99")
                + plain("Zone", "1") + plain("Host", "1") + node("", "1")},
         stdout=report(pointlist("points.001", 2), nodelist("nodelist.001", 4),
                       *totals(6, 0, 0, 6)),
         outputs={"nodes.txt": crlf("fidonet|1:1/1|bbs.example.org",
                                    "fidonet|2:250/99|bbs.example.org",
                                    "fidonet|2:250/100|bbs.example.org",
                                    "fidonet|2:250/100.2|point.example.org",
                                    "fidonet|2:250/100.10|point.example.org",
                                    "fidonet|2:251/1|bbs.example.org")}),

    exclusion_case("a pattern without wildcards excludes that address in every domain, "
                   "not its points", ["2:250/100"], without("2:250/100"), 2),
    exclusion_case("2:250/100.* excludes the points of 2:250/100, not the node",
                   ["2:250/100.*"], without("2:250/100.1"), 1),
    exclusion_case("2:250/* excludes the node, its points and 2:250/1000, not 2:2501/1",
                   ["2:250/*"], without("2:250/100", "2:250/100.1", "2:250/1000"), 5),
    exclusion_case("an empty pattern excludes nothing", [""], ALL_EXCLUSION_ENTRIES, 0),
    exclusion_case("patterns are texts: 2:250/0100 and 2:250/10 exclude neither 2:250/100 "
                   "nor 2:250/1000",
                   ["2:250/10", "2:250/0100", "?:250/1000."], ALL_EXCLUSION_ENTRIES, 0),

    Case("an excluded address offered three times counts three times, never as a duplicate",
         files={"vantrope.cfg": config("EXCLUDE 2:250/100", "NODELIST nodelist.001 fidonet 2"),
                "nodelist.001": NET_250 + node("", "100") + node("", "100") + node("", "100")
                + node("", "7")},
         stdout=report(nodelist("nodelist.001", 4), *totals(4, 3, 0, 1)),
         outputs={"nodes.txt": crlf("fidonet|2:250/7|bbs.example.org")}),

    Case("a node number behind a long run of zeros is the same node; one too long is passed over",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2"),
                "nodelist.001": NET_250 + node("", "0" * 21 + "5", "first.example.org")
                + node("", "5", "second.example.org")
                + node("", "1" * 21 + "6", "third.example.org")},
         stdout=report(nodelist("nodelist.001", 2), *totals(2, 0, 1, 1)),
         outputs={"nodes.txt": crlf("fidonet|2:250/5|first.example.org")}),

    Case("numbers sort as numbers; a part with a letter is passed over, 09 is a duplicate of 9",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2"),
                "nodelist.001": NET_250 + node("", "9", "a.example.org")
                + node("", "1a", "b.example.org") + node("", "10", "c.example.org")
                + node("", "09", "d.example.org")},
         stdout=report(nodelist("nodelist.001", 3), *totals(3, 0, 1, 2)),
         outputs={"nodes.txt": crlf("fidonet|2:250/9|a.example.org",
                                    "fidonet|2:250/10|c.example.org")}),

    Case("an insertion beyond 4,194,304 entries ends the run: the progress line is ended, "
         "then the message, exit status 4, no node file",
         files={"vantrope.cfg": config("NODELIST nodelist.001 fidonet 2")},
         setup=_many_nodes(4194304 + 1),
         stdout=crlf(BANNER, "", '* parsing nodelist  : "nodelist.001"',
                     "! too many nodes"),
         status=4, absent=["nodes.txt"], timeout=600),
]
