"""vantrope on the real published lists in tests/data/real (SOURCES.md there tells what
each one is and where it was published).

Nothing expected here is taken from the program. Each case states:
  - nodes read off the list by hand, with the host their flags give (the list line is named
    in a comment), and nodes that must stay out, with the reason;
  - the shape of every node file line (one regular expression over the whole file);
  - the console counts, as constants found by a shell pipeline over the same list (the
    pipeline is given where the constant is used), and again by a small model in this file
    that reads a list by the plain rules of the format: the keyword field, Zone, Region and
    Host lines setting the address, Hold and Down nodes never called, a node taking part
    when its flags mention IBN, less the lines named by hand as having no usable host.
    Exclusions are matched with Python's fnmatch, duplicates found with a dictionary.
The program has to agree with both, and every host it writes has to appear in the list
line that announced the node.

The count of IBN lines of a nodelist, used below as "IBN lines":
    awk -F, '!/^;/ && $1 !~ /^(Hold|Down)$/ { f = ""; for (i = 8; i <= NF; i++) f = f "," $i;
                                              if (f ~ /IBN/) n++ } END { print n }' LIST
"""

import fnmatch
import re
from dataclasses import dataclass, field
from typing import Callable, Dict, List, Optional, Sequence, Tuple

from harness import Case, real_data, report, totals

NODE_FILE = "nodes.inc"
FORMAT = "node %address%@%domain% %hostname% -"

# Read at once, so that the whole file is skipped when the real lists are not there.
LISTS = {name: real_data(name) for name in
         ("nodelist", "nodelist.002", "FSXNET.220", "tqwnet.233", "net5020.ndl", "pnt5020.ndl")}


@dataclass
class Source:
    file: str
    domain: str
    zone: Optional[str]  # None: a pointlist
    # Lines that announce IBN but give no usable host: list line number -> address.
    left_out: Dict[int, str] = field(default_factory=dict)
    # A rule, stated by hand for a whole list, for lines that give no usable host.
    without_host: Optional[Callable[[List[str]], bool]] = None


@dataclass
class Offer:
    address: str
    domain: str
    number: int
    line: str


def list_lines(data: bytes):
    """(line number, line) of every line that is neither empty nor a comment, up to byte 26."""
    text = data.split(b"\x1a", 1)[0].decode("latin-1")
    for number, line in enumerate(re.split(r"\r\n|\r|\n", text), 1):
        if line and not line.startswith(";"):
            yield number, line


def announces_ibn(fields: List[str]) -> bool:
    return "IBN" in ",".join(fields[7:])


def offers_of(source: Source) -> List[Offer]:
    """The nodes or points of one list that should be offered, in list order."""
    offers = []
    seen_left_out = {}
    zone = net = source.zone
    boss = None
    for number, line in list_lines(LISTS[source.file]):
        fields = line.split(",")
        keyword = fields[0]
        if source.zone is None:
            assert keyword in ("Boss", "Point"), f"{source.file} {number}: keyword {keyword!r}"
            if keyword == "Boss":
                boss = fields[1]
                continue
            address = f"{boss}.{fields[1]}"
        else:
            assert keyword in ("", "Zone", "Region", "Host", "Hub", "Pvt", "Hold", "Down"), \
                f"{source.file} {number}: keyword {keyword!r}"
            if keyword == "Zone":
                zone = net = fields[1]
            elif keyword in ("Region", "Host"):
                net = fields[1]
            if keyword in ("Hold", "Down"):
                continue
            node = "0" if keyword in ("Zone", "Region", "Host") else fields[1]
            address = f"{zone}:{net}/{node}"
        if not announces_ibn(fields):
            continue
        if number in source.left_out:
            seen_left_out[number] = address
            continue
        if source.without_host and source.without_host(fields):
            continue
        offers.append(Offer(address, source.domain, number, line))
    assert seen_left_out == source.left_out, \
        f"{source.file}: lines named as left out are not IBN lines with those addresses: " \
        f"{sorted(set(source.left_out.items()) ^ set(seen_left_out.items()))}"
    return offers


def address_key(address: str) -> Tuple[int, int, int, int]:
    match = re.fullmatch(r"(\d+):(\d+)/(\d+)(?:\.(\d+))?", address)
    assert match, f"not a plain address: {address!r}"
    zone, net, node, point = match.groups()
    return int(zone), int(net), int(node), -1 if point is None else int(point)


def excluded_by(address: str, patterns: Sequence[str]) -> bool:
    for pattern in patterns:
        assert "[" not in pattern  # fnmatch would read it as a set
        if "*" in pattern or "?" in pattern:
            if fnmatch.fnmatchcase(address, pattern):
                return True
        elif address == pattern:
            return True
    return False


def phone_address(phone: str) -> Optional[str]:
    match = re.fullmatch(r"0+-(\d+)-(\d+)-(\d+)-(\d+)", phone)
    return ".".join(match.groups()) if match else None


def host_announced(host: str, line: str) -> bool:
    """Whether the host, and its port if any, stand in the list line that announced the node."""
    name, _, port = host.partition(":")
    fields = line.split(",")
    flags = ",".join(fields[7:])
    name_found = (name == "*" or name == fields[2] or phone_address(fields[5]) == name
                  or re.search(r"(?:INA|IBN|IP):" + re.escape(name) + r"(?:[:,]|$)", flags))
    port_found = not port or re.search(r"IBN:(?:[^,:]*:)?" + port + r"(?:,|$)", flags)
    return bool(name_found and port_found)


HOST_NAME = r"[0-9A-Za-z][-0-9A-Za-z]*\.[-.0-9A-Za-z]*"
PORT = r"(?::[1-9][0-9]{0,4})?"


def line_shape(domains: str, asterisks: bool) -> str:
    host = f"(?:{HOST_NAME}|\\*)" if asterisks else HOST_NAME
    return f"node \\d+:\\d+/\\d+(?:\\.\\d+)?@(?:{domains}) {host}{PORT} -"


def checks(sources, excludes, counts, total_line, present, absent, asterisks):
    def check(result):
        data = result.file(NODE_FILE)
        assert data.endswith(b"\r\n") or not data, "the node file does not end with CR LF"
        lines = data.decode("latin-1").split("\r\n")[:-1]
        shape = re.compile(line_shape("|".join(sorted({s.domain for s in sources})), asterisks))
        for line in lines:
            assert shape.fullmatch(line), f"line of unexpected shape: {line!r}"

        # The model: offers per list, then exclusions and duplicates, in offer order.
        per_list = [offers_of(source) for source in sources]
        assert [len(offers) for offers in per_list] == counts, \
            f"model counts {[len(o) for o in per_list]}, pipeline counts {counts}"
        offers = [offer for offers in per_list for offer in offers]
        excluded = sum(excluded_by(offer.address, excludes) for offer in offers)
        held: Dict[Tuple, Offer] = {}
        for offer in offers:
            if not excluded_by(offer.address, excludes):
                held.setdefault((offer.domain.encode("latin-1"), address_key(offer.address)), offer)
        model_totals = (len(offers), excluded, len(offers) - excluded - len(held), len(held))
        assert model_totals == total_line, f"model totals {model_totals}, pipeline {total_line}"

        # The node file: exactly the held nodes, in order, each with a host of its own line.
        expected = [held[key] for key in sorted(held)]
        written = [re.match(r"node (\S+)@(\S+) (\S+) -$", line).groups() for line in lines]
        assert len(written) == len(expected), f"{len(written)} lines, expected {len(expected)}"
        for (address, domain, host), offer in zip(written, expected):
            assert (address, domain) == (offer.address, offer.domain), \
                f"line for {address}@{domain} where {offer.address}@{offer.domain} was expected"
            assert host_announced(host, offer.line), \
                f"{address}@{domain}: host {host!r} is not in line {offer.number}: {offer.line!r}"

        for line in present:
            assert line in lines, f"missing line {line!r}"
        for address in absent:
            assert not any(line.startswith(f"node {address} ") for line in lines), \
                f"{address} should not be in the node file"
    return check


def progress(source: Source, count: int) -> str:
    kind = "nodelist  " if source.zone is not None else "pointlist "
    return f'* parsing {kind}: "{source.file}" [{count}]'


def real_case(name: str, settings: Sequence[str], sources: Sequence[Source], counts: List[int],
              total_line: Tuple[int, int, int, int], present: Sequence[str] = (),
              absent: Sequence[str] = (), excludes: Sequence[str] = ()) -> Case:
    asterisks = "USEASTERISKS" in settings or "USEASTERISKSPNT" in settings
    config = [f"NODEFILE {NODE_FILE}", f"FORMAT {FORMAT}", *settings]
    for source in sources:
        if source.zone is None:
            config.append(f"POINTLIST {source.file} {source.domain}")
        else:
            config.append(f"NODELIST {source.file} {source.domain} {source.zone}")
    config += [f"EXCLUDE {pattern}" for pattern in excludes]
    files = {"vantrope.cfg": "".join(line + "\n" for line in config)}
    files.update({source.file: LISTS[source.file] for source in sources})
    return Case(name, files=files,
                stdout=report(*(progress(s, n) for s, n in zip(sources, counts)),
                              *totals(*total_line)),
                check=checks(list(sources), list(excludes), counts, total_line,
                             present, absent, asterisks))


def system_name_without_dot(fields: List[str]) -> bool:
    return "." not in fields[2]


# FidoNet weekly nodelist of 2025. Left out although they announce IBN:
NODELIST_2025_LEFT_OUT = {
    241: "1:214/23",    # Pvt with IBN and nothing else: no INA, no 000- phone, no dotted name
    245: "1:218/109",   # the same
    292: "1:128/260",   # INA:bbs.8bitboyz.com:IBN, a colon for a comma: the INA value is no
    294: "1:128/263",   #   host name, and "IBN" occurs only inside it; the same for 263
    484: "1:105/1",     # INA:hub.awesomenet.us:24556,IBN: a port is not allowed in INA, and
                        #   the phone 000-000-000-000-000 is all zeros
    927: "2:451/31",    # IBN and no source (the phone fields of these are -Unpublished- or
    934: "2:453/19",    #   do not start with 0, the system names have no dot)
    943: "2:46/5555",
    962: "2:4614/0",
    1007: "2:469/0",
    1008: "2:469/15",
}

# FidoNet weekly nodelist of 2009: with the asterisk every IBN line is taken except those
# whose IBN value is neither a host nor a port.
NODELIST_2009_LEFT_OUT = {
    6037: "1:2215/300",  # IBN:nnl_darktech_org, an underscore
    6078: "1:249/112",   # IBN: with an empty value
}

TQWNET_LEFT_OUT = {
    218: "1337:1/106",  # -.sOUNDGARDEn.-: INA without a value, and the system name begins
                        #   with "-", which no host name does
    229: "1337:1/117",  # INA without a value, system name with underscores
    234: "1337:1/122",  # INA without a value, system name NetPoint
}

SYSOP = ["ADDRESSINPHONE", "ADDRESSINIPFLAG", "ADDRESSINSYSTEM"]

CASES = [
    # 931 IBN lines, less the 11 named above.
    real_case(
        "FidoNet nodelist of 2025: four zones, hosts from INA, IBN and system names",
        SYSOP, [Source("nodelist", "fidonet", "1", NODELIST_2025_LEFT_OUT)],
        [920], (920, 0, 0, 920),
        present=[
            # 215: Zone,1,North_America_(177),...,INA:bbs.darkrealms.ca,IBN,ITN,PING,TRACE
            "node 1:1/0@fidonet bbs.darkrealms.ca -",
            # 217: ,19,FTSC_Administrator,...,INA:ftsc.bnbbbs.net,IBN:24555,IFC,...
            "node 1:1/19@fidonet ftsc.bnbbbs.net:24555 -",
            # 234 (net 103): ,1,bbsdev.net,Lake_Forest_CA,...,300,CM,XW,IBN
            "node 1:103/1@fidonet bbsdev.net -",
            # 483: Host,105,Awesome_Net,...,CM,IBN:hub.awesomenet.us:24556 (the port is
            # allowed here, unlike in the INA flag of line 484)
            "node 1:105/0@fidonet hub.awesomenet.us:24556 -",
            # 1147 (net 5020): Hub,1042,...,IBN:24556,INA:f1042.g0x.ru,INA:f1042.n5020...
            # the first INA, with the port of IBN
            "node 2:5020/1042@fidonet f1042.g0x.ru:24556 -",
            # 1554: Zone,4,America_Latina,...,CM,XA,IBN:bbs.docksud.com.ar,PING (no INA)
            "node 4:4/0@fidonet bbs.docksud.com.ar -",
        ],
        absent=[
            "1:102/127@fidonet",   # 230: Down,127,...,INA:vger.cloud,IBN: Down is never called
            "2:240/4030@fidonet",  # 688: Hold,4030,...,IBN:89.56.180.75: Hold likewise
            "1:229/428@fidonet",   # 352: ,428,Dark_Systems_BBS,...,INA:bbs.dsbbs.ca: no IBN
            "1:105/1@fidonet",     # 484: see above
            "1:128/260@fidonet",   # 292: see above
        ]),

    # 1455 IBN lines, less the 2 named above.
    real_case(
        "FidoNet nodelist of 2009: phone and system-name hosts, the asterisk for the rest",
        SYSOP + ["USEASTERISKS"],
        [Source("nodelist.002", "fidonet", "1", NODELIST_2009_LEFT_OUT)],
        [1453], (1453, 0, 0, 1453),
        present=[
            # 5896: Zone,1,North_America,...,INA:filegate.net,IBN,IBN:24555,IFT,ITN
            "node 1:1/0@fidonet filegate.net:24555 -",
            # 5900: ,4,Latin_America_Gate,...,000-65-218-223-109,...,IP:binkd.region15.net:
            # the phone comes before the IP flag
            "node 1:1/4@fidonet 65.218.223.109 -",
            # 6057 (region 12): ,2,Deputy_RC_Eastern_Canada,...,CM,XX, IBN:nickandre.com
            # (a blank before the flag)
            "node 1:12/2@fidonet nickandre.com -",
            # 5927 (net 143): ,103,OLB_Gaming_Connection,...,000-12-234-52-250,...,IBN
            "node 1:143/103@fidonet 12.234.52.250 -",
            # 6044 (net 2320): ,100,DERBY_CITY_BBS,...,1-502-413-6130,9600,IBN,IBN:24554,...
            # a bare port and no host: the asterisk with the port
            "node 1:2320/100@fidonet *:24554 -",
            # 255: Zone,2,Eur_(002),B,Ward_Dossche,32-3-4480880,...,IBN,U,TXH: no host
            "node 2:2/0@fidonet * -",
            # 279 (net 201): Pvt,499,murphys.se,...,IFC:199,IBN:200: system name and port
            "node 2:201/499@fidonet murphys.se:200 -",
            # 843 (net 250): Pvt,5,Ultramax_BBS,...,IBN,INA:ultramax.synchro.net:24554:
            # an INA with a port is no host, so the asterisk
            "node 2:250/5@fidonet * -",
        ],
        absent=["1:2215/300@fidonet", "1:249/112@fidonet"]),

    # 271 IBN lines; Zone,21 (line 74) and Region,21 (line 76) are both 21:21/0.
    real_case(
        "fsxNet nodelist: LF line ends, every IBN node with an INA host",
        ["ADDRESSINSYSTEM"], [Source("FSXNET.220", "fsxnet", "21")],
        [271], (271, 0, 1, 270),
        present=[
            # 74: Zone,21,fsxNet_ZC,...,INA:net1.fsxnet.nz,IBN:24556,ZEC
            "node 21:21/0@fsxnet net1.fsxnet.nz:24556 -",
            # 78: Host,1,fsxNet_(NET_1),...,INA:net1.fsxnet.nz,IBN
            "node 21:1/0@fsxnet net1.fsxnet.nz -",
            # 100 (net 1): ,121,Xibalba_BBS,...,INA:xibalba.l33t.codes,IBN:54554,ITN:44510
            "node 21:1/121@fsxnet xibalba.l33t.codes:54554 -",
            # 218: Host,2,fsxNet_(NET_2),...,INA:net2.fsxnet.nz,IBN:24555
            "node 21:2/0@fsxnet net2.fsxnet.nz:24555 -",
        ],
        absent=[
            "21:1/107@fsxnet",  # 86: Down,107,...,INA:bbs.thebytexchange.com,IBN
            "21:3/188@fsxnet",  # 308: Hold,188,...,INA:bbs.skynetbbs.com,IBN:24555
            "21:3/191@fsxnet",  # 310: Down,191,...,INA:www.theunderground.us,IBN:24555
            "21:1/116@fsxnet",  # 95: Pvt,116,sOUNDGARDEn,...,-Unpublished-,300 (no flags)
        ]),

    # 167 IBN lines, less the 3 named above; 1337:1337/0 twice (Zone and Region lines).
    real_case(
        "tqwNet nodelist: INA hosts with IBN ports, a system name that begins with a dash",
        ["ADDRESSINSYSTEM"], [Source("tqwnet.233", "tqwnet", "1337", TQWNET_LEFT_OUT)],
        [164], (164, 0, 1, 163),
        present=[
            # 207: Zone,1337,tqwNet_ZC_WHQ,...,INA:hub.uk.zt.erb.pw,IBN:24556,U,MY
            "node 1337:1337/0@tqwnet hub.uk.zt.erb.pw:24556 -",
            # 215 (net 1): ,103,HB3NOS,...,INA:62.238.86.72,IBN,U,MY
            "node 1337:1/103@tqwnet 62.238.86.72 -",
            # 246 (net 2): Hub,100,...,INA:hub.au.zt.erb.pw,IBN:24554,U,SC,ZT:eef014f861
            "node 1337:2/100@tqwnet hub.au.zt.erb.pw:24554 -",
            # 268 (net 3): ,116,V'Ger_BBS,...,INA:vger.cloud,IBN:24554,U,MY
            "node 1337:3/116@tqwnet vger.cloud:24554 -",
            # 269 (net 3): ,117,The_Global_Village_BBS,...,INA:the.globalvillagebbs.net,IBN
            # (the same system as line 229 of net 1, which has no INA value)
            "node 1337:3/117@tqwnet the.globalvillagebbs.net -",
        ],
        absent=["1337:1/106@tqwnet", "1337:1/117@tqwnet", "1337:1/122@tqwnet"]),

    real_case(
        "tqwNet nodelist with the asterisk: the dashed system name gives way to *",
        ["ADDRESSINSYSTEM", "USEASTERISKS"], [Source("tqwnet.233", "tqwnet", "1337")],
        [167], (167, 0, 1, 166),
        present=[
            # 218: Pvt,106,-.sOUNDGARDEn.-,...,CM,ITN,INA,IBN,U,MY
            "node 1337:1/106@tqwnet * -",
            "node 1337:1/117@tqwnet * -",
        ]),

    # 147 IBN lines. The segment has no Zone line, so the default zone 2 makes every
    # address; its only hosts are system names, and the 43 system names without a dot
    # name none:
    #   awk -F, '!/^;/ && $1 !~ /^(Hold|Down)$/ && $3 ~ /\./ { f = "";
    #            for (i = 8; i <= NF; i++) f = f "," $i; if (f ~ /IBN/) n++ } END { print n }'
    # gives 104.
    real_case(
        "Moscow net segment without a Zone line: default zone 2, hosts from system names",
        ["ADDRESSINSYSTEM"],
        [Source("net5020.ndl", "fidonet", "2", without_host=system_name_without_dot)],
        [104], (104, 0, 0, 104),
        present=[
            # 3: Host,5020,commserv.rpb.ru,NET_Moscow_Russia_(338_03/12/2004),...,IBN
            "node 2:5020/0@fidonet commserv.rpb.ru -",
            # 6: Pvt,20,195.128.64.195,Moscow,...,MO,CM,IBN
            "node 2:5020/20@fidonet 195.128.64.195 -",
            # 157: Pvt,323,217.70.19.53,Moscow,...,MO,CM,IBN:24000
            "node 2:5020/323@fidonet 217.70.19.53:24000 -",
            # 193: Pvt,5452,ns.sirena2000.ru,Zheleznodorozhny,...,CM,IBN:24555
            "node 2:5020/5452@fidonet ns.sirena2000.ru:24555 -",
        ],
        absent=[
            # 194: Hold,6452,f6452.n5020.z2.fidonet.net,...,CM,IBN: a host name, but Hold
            "2:5020/6452@fidonet",
        ]),

    # 165 IBN point lines:
    #   awk -F, '!/^;/ { f = ""; for (i = 8; i <= NF; i++) f = f "," $i; if (f ~ /IBN/) n++ }
    #            END { print n }' pnt5020.ndl
    # Only two of them have a dotted system name (awk as above with $3 ~ /\./ gives 2).
    real_case(
        "Moscow pointlist: points take their host from the system name",
        ["ADDRESSINSYSTEMPNT"],
        [Source("pnt5020.ndl", "fidonet", None, without_host=system_name_without_dot)],
        [2], (2, 0, 0, 2),
        present=[
            # 629: Boss,2:5020/1042, then 635: Point,42,deletesoftware.dyndns.org,...,IBN,...
            "node 2:5020/1042.42@fidonet deletesoftware.dyndns.org -",
            # 790: Boss,2:5020/1641, then 807: Point,3641,www.t-d-g.ru,Moscow,...,MO,IBN
            "node 2:5020/1641.3641@fidonet www.t-d-g.ru -",
        ]),
    real_case(
        "Moscow pointlist: the nodelist switches do not reach points",
        ["ADDRESSINSYSTEM", "USEASTERISKS"],
        [Source("pnt5020.ndl", "fidonet", None, without_host=lambda fields: True)],
        [0], (0, 0, 0, 0)),
    real_case(
        "Moscow pointlist with the asterisk for points: every IBN point",
        ["ADDRESSINSYSTEMPNT", "USEASTERISKSPNT"], [Source("pnt5020.ndl", "fidonet", None)],
        [165], (165, 0, 0, 165),
        present=[
            # 635 under 629: Point,42,deletesoftware.dyndns.org,...
            "node 2:5020/1042.42@fidonet deletesoftware.dyndns.org -",
            # under Boss,2:5020/830 (108 of the IBN points): Point,...,IBN without a host
            "node 2:5020/830.1@fidonet * -",
        ]),

    # A segment, its pointlist and the whole nodelist read together, with exclusions.
    # Offers: 147 + 165 + 1453 = 1765. Excluded, by grep -cx over the offered addresses
    # (the awk address lists of the three files): 2:5020/1042 is in net5020.ndl line 250
    # and nodelist.002 line 3349, 2; 2:5020/830.* 108; 2:5030/* 79; 2:5020/2208.3? 4
    # (points 30, 32, 33, 39); 193 in all. Of the 1572 offers left, 73 repeat an address
    # (the 2009 list's nodes of net 5020 that the 2004 segment gave first):
    # sort | uniq -d | wc -l. Written: 1499.
    real_case(
        "Moscow segment, pointlist and the 2009 nodelist with exclusions and duplicates",
        ["ADDRESSINSYSTEM", "ADDRESSINSYSTEMPNT", "USEASTERISKS", "USEASTERISKSPNT"],
        [Source("net5020.ndl", "fidonet", "2"),
         Source("pnt5020.ndl", "fidonet", None),
         Source("nodelist.002", "fidonet", "1", NODELIST_2009_LEFT_OUT)],
        [147, 165, 1453], (1765, 193, 73, 1499),
        excludes=["2:5020/1042", "2:5020/830.*", "2:5030/*", "2:5020/2208.3?"],
        present=[
            # net5020.ndl 207: Pvt,8,luft.debis.ru,...; nodelist.002 3312 gives
            # INA:luft.t-systems.ru for the same node: the first offer stays.
            "node 2:5020/8@fidonet luft.debis.ru -",
            # the points of 1042 are not excluded by the exact pattern of their boss
            "node 2:5020/1042.42@fidonet deletesoftware.dyndns.org -",
            # the boss 830 itself is not excluded by the pattern over its points
            # (net5020.ndl: Pvt,830,f830.ath.cx,...)
            "node 2:5020/830@fidonet f830.ath.cx -",
            "node 2:5020/2208.29@fidonet * -",
        ],
        absent=["2:5020/1042@fidonet", "2:5020/830.1@fidonet", "2:5030/0@fidonet",
                "2:5020/2208.30@fidonet", "2:5020/2208.39@fidonet"]),

    # All six lists, every switch on. IBN lines: 931 + 1453 + 271 + 167 + 147 + 165 = 3134;
    # distinct addresses per domain (the awk address lists, @domain appended,
    # sort -u | wc -l) 2784, so 350 duplicates.
    real_case(
        "all six lists in three domains",
        SYSOP + ["ADDRESSINSYSTEMPNT", "USEASTERISKS", "USEASTERISKSPNT"],
        [Source("nodelist", "fidonet", "1"),
         Source("nodelist.002", "fidonet", "1", NODELIST_2009_LEFT_OUT),
         Source("FSXNET.220", "fsxnet", "21"),
         Source("tqwnet.233", "tqwnet", "1337"),
         Source("net5020.ndl", "fidonet", "2"),
         Source("pnt5020.ndl", "fidonet", None)],
        [931, 1453, 271, 167, 147, 165], (3134, 0, 350, 2784),
        present=[
            # nodelist 215 (2025) comes before nodelist.002 5896 (filegate.net:24555)
            "node 1:1/0@fidonet bbs.darkrealms.ca -",
            # nodelist 1106: Host,5020,...,IBN,INA:n5020.ru, before net5020.ndl's commserv
            "node 2:5020/0@fidonet n5020.ru -",
            "node 21:21/0@fsxnet net1.fsxnet.nz:24556 -",
            "node 1337:1/106@tqwnet * -",
        ]),
]
