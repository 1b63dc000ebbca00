"""Address parts. Every part a list gives an address (a node number, the number of a Zone,
Region or Host line, the default zone, the zone, net and node of a Boss address, a point
number) must be a run of digits worth at most 65535, and a point number is not 0. Such a
part is written without leading zeros; a line with any other part is passed over, not
offered and not counted, and the zone, net or boss address it sets holds no node until a
line with a number sets it again. Exclusions and duplicates see the plain form.

One case per form of a part: each puts the form in every place at once, one list per
place, each list in a domain of its own so that its lines stand together in the node file.
"""

import re

from harness import Case, crlf, report, totals

FORMAT = "FORMAT %domain% %address% %hostname%\n"

# A part as written, and its plain form, or None when it is no address number.
FORMS = [
    ("7", "7"),
    ("0052", "52"),
    ("000", "0"),
    ("65535", "65535"),
    ("65536", None),
    ("4294967297", None),  # 2^32 + 1: a mailer that wraps at 32 bits reads 1
    ("", None),
    ("abc", None),
    ("1a", None),
    ("+7", None),
    ("-1", None),
    ("$1F", None),
    ("0x1F", None),
    ("1.0", None),  # as a node number: node 1, point 0 to a mailer
]

# Whole Boss addresses: the plain form, or None when its points are passed over.
BOSS_FORMS = [
    ("2:250/1", "2:250/1"),
    ("02:0250/001", "2:250/1"),
    ("2:250/1.5", None),  # a point part
    ("2:250/1.0", None),
    ("250/1", None),      # no zone
    ("2:250", None),      # no node
    (":250/1", None),
    ("2:/1", None),
    ("2:250/", None),
    ("2:250/1/2", None),
    ("2:3:250/1", None),
]


def node(keyword: str, number: str, host: str) -> str:
    return f"{keyword},{number},Some_BBS,Somewhere,Some_Sysop,-Unpublished-,300,CM,IBN:{host}\r\n"


def plain(keyword: str, number: str) -> str:
    """A line without IBN: never offered, but Zone, Region and Host lines still set zone or net."""
    return f"{keyword},{number},Some_BBS,Somewhere,Some_Sysop,-Unpublished-,300,CM\r\n"


def point(number: str, host: str) -> str:
    return f",{number},Point,Somewhere,Some_Sysop,-Unpublished-,300,IBN:{host}\r\n"


# Each place: its domain, the configuration line of its list (with {} for the form where
# the form stands there), the list (likewise), and the nodes offered as (address, host) for
# a plain form p, or for no number (p None). The lines after the one under test show what
# the zone, net or boss address it set does to the lines that follow.
def node_place(p):
    tested = [(f"2:250/{p}", "tested.example")] if p else []
    return tested + [("2:251/1", "after.example")]


def zone_place(p):
    # After a Zone line that is no number a Host line makes no zone: only a Zone line does.
    tested = [(f"{p}:{p}/0", "zone.example"), (f"{p}:{p}/1", "tested.example"),
              (f"{p}:5/2", "host.example")] if p else []
    return tested + [("3:3/1", "after.example")]


def net_place(p):
    tested = [(f"2:{p}/0", "net.example"), (f"2:{p}/1", "tested.example")] if p else []
    return tested + [("2:5/2", "after.example")]


def default_zone_place(p):
    tested = [(f"{p}:{p}/1", "tested.example"), (f"{p}:5/2", "host.example")] if p else []
    return tested + [("3:3/1", "after.example")]


def boss_place(address):
    def offered(p):
        tested = [(f"{address.format(p)}.1", "tested.example")] if p else []
        return tested + [("2:251/3.1", "after.example")]
    return offered


def point_place(p):
    tested = [(f"2:250/1.{p}", "tested.example")] if p and p != "0" else []
    return tested + [("2:250/1.2", "after.example")]


BOSS_LIST = "Boss,{}\r\n" + point("1", "tested.example") + "Boss,2:251/3\r\n" + point("1", "after.example")

PLACES = [
    ("a-node", "NODELIST a.lst a-node 2",
     plain("Zone", "2") + plain("Host", "250") + node("", "{}", "tested.example")
     + plain("Host", "251") + node("", "1", "after.example"), node_place),
    ("b-zone", "NODELIST b.lst b-zone 2",
     node("Zone", "{}", "zone.example") + node("", "1", "tested.example")
     + plain("Host", "5") + node("", "2", "host.example")
     + plain("Zone", "3") + node("", "1", "after.example"), zone_place),
    ("c-region", "NODELIST c.lst c-region 2",
     plain("Zone", "2") + node("Region", "{}", "net.example") + node("", "1", "tested.example")
     + plain("Host", "5") + node("", "2", "after.example"), net_place),
    ("d-host", "NODELIST d.lst d-host 2",
     plain("Zone", "2") + node("Host", "{}", "net.example") + node("", "1", "tested.example")
     + plain("Host", "5") + node("", "2", "after.example"), net_place),
    ("e-default", "NODELIST e.lst e-default {}",
     node("", "1", "tested.example") + plain("Host", "5") + node("", "2", "host.example")
     + plain("Zone", "3") + node("", "1", "after.example"), default_zone_place),
    ("f-boss-zone", "POINTLIST f.lst f-boss-zone", BOSS_LIST.replace("{}", "{}:250/1", 1),
     boss_place("{}:250/1")),
    ("g-boss-net", "POINTLIST g.lst g-boss-net", BOSS_LIST.replace("{}", "2:{}/1", 1),
     boss_place("2:{}/1")),
    ("h-boss-node", "POINTLIST h.lst h-boss-node", BOSS_LIST.replace("{}", "2:250/{}", 1),
     boss_place("2:250/{}")),
    ("i-point", "POINTLIST i.lst i-point",
     "Boss,2:250/1\r\n" + point("{}", "tested.example") + point("2", "after.example"),
     point_place),
]


def address_order(line):
    domain, address, _ = line.split(" ")
    return domain, tuple(int(part) for part in re.split("[:/.]", address))


def progress(kind, path, count):
    text = "nodelist  " if kind == "NODELIST" else "pointlist "
    return f'* parsing {text}: "{path}" [{count}]'


def form_case(form, plain_form, places=PLACES, name=None):
    """One run with the form in each place; the default zone's empty form is zone 0."""
    config = ["NODEFILE nodes.txt"]
    files = {}
    console = []
    written = []
    for domain, config_line, list_text, offered in places:
        config_line = config_line.replace("{}", form).rstrip()
        config.append(config_line)
        kind, path = config_line.split(" ")[:2]
        files[path] = list_text.replace("{}", form)
        number = plain_form
        if domain == "e-default" and form == "":
            number = "0"
        if domain == "e-default" and number is None:
            console.insert(0, f'? default zone is not a number: "{form}"')
        nodes = offered(number)
        console.append(progress(kind, path, len(nodes)))
        written += [f"{domain} {address} {host}" for address, host in nodes]
    files["vantrope.cfg"] = "\n".join(config) + "\n" + FORMAT
    return Case(name or f"the form {form!r} in every place",
                files=files,
                stdout=report(*console, *totals(len(written), 0, 0, len(written))),
                outputs={"nodes.txt": crlf(*sorted(written, key=address_order))})


def boss_case(form, plain_form):
    place = [("boss", "POINTLIST boss.lst boss", BOSS_LIST, boss_place(plain_form or ""))]
    return form_case(form, plain_form, place, f"the Boss address {form!r}")


def config(*lines):
    return "NODEFILE nodes.txt\n" + FORMAT + "".join(line + "\n" for line in lines)


NET_250 = plain("Zone", "2") + plain("Host", "250")

CASES = [form_case(form, plain_form) for form, plain_form in FORMS] + [
    form_case("0", "0", PLACES[-1:], "point 0 is the node itself: passed over"),
] + [boss_case(form, plain_form) for form, plain_form in BOSS_FORMS] + [
    Case("EXCLUDE 2:250/52 keeps out the node written 0052, and its points written 0052",
         files={"vantrope.cfg": config("EXCLUDE 2:250/52", "EXCLUDE 2:250/52.5",
                                       "NODELIST n.lst fidonet 2", "POINTLIST p.lst fidonet"),
                "n.lst": NET_250 + node("", "0052", "a.example") + node("", "53", "b.example"),
                "p.lst": "Boss,2:0250/052\r\n" + point("005", "c.example")},
         stdout=report(progress("NODELIST", "n.lst", 2), progress("POINTLIST", "p.lst", 1),
                       *totals(3, 2, 0, 1)),
         outputs={"nodes.txt": crlf("fidonet 2:250/53 b.example")}),
    Case("an exclusion pattern is used as written: EXCLUDE 2:250/052 matches nothing",
         files={"vantrope.cfg": config("EXCLUDE 2:250/052", "EXCLUDE 2:250/05?",
                                       "NODELIST n.lst fidonet 2"),
                "n.lst": NET_250 + node("", "052", "a.example")},
         stdout=report(progress("NODELIST", "n.lst", 1), *totals(1, 0, 0, 1)),
         outputs={"nodes.txt": crlf("fidonet 2:250/52 a.example")}),
    Case("forms of one node's address are duplicates of its first offer; aliases are passed over",
         files={"vantrope.cfg": config("NODELIST n.lst fidonet 2", "POINTLIST p.lst fidonet"),
                "n.lst": NET_250 + node("", "52", "first.example")
                + node("", "0052", "second.example")
                + node("", "4294967348", "wrapped.example")  # 2^32 + 52
                + node("", "52.0", "point-zero.example")
                + plain("Zone", "02") + plain("Host", "0250") + node("", "52", "third.example"),
                "p.lst": "Boss,2:250/52\r\n" + point("1", "point.example")
                + point("0", "boss.example") + "Boss,002:250/0052\r\n"
                + point("01", "again.example")},
         stdout=report(progress("NODELIST", "n.lst", 3), progress("POINTLIST", "p.lst", 2),
                       *totals(5, 0, 3, 2)),
         outputs={"nodes.txt": crlf("fidonet 2:250/52 first.example",
                                    "fidonet 2:250/52.1 point.example")}),
]
