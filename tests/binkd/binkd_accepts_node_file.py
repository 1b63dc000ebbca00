#!/usr/bin/env python3
"""binkd, the mailer that reads the node file, accepts every line vantrope writes.

The program runs on the six real lists together (domains fidonet, fsxnet and tqwnet), once
with a sysop's usual switches and once with the asterisk switches as well, and once on a
small list holding the host forms the real lists lack (bracketed IPv6, ports, "*", hosts
from phone and IP flags), and once on a hostile list: address parts that are no plain
numbers, which binkd cannot parse, and forms binkd reads as another node (leading zeros,
2^32 + 1, point 0) mixed with the valid nodes they would alias. Each node file is included, with the template
"node %address%@%domain% %hostname% -", in a minimal binkd configuration in a temporary
folder, and binkd parses it with -d: it prints the configuration back and exits, without
calling anyone or listening. binkd stops with status 1 at the first line it cannot parse,
so the whole file must pass, and its dump must list every node with the host vantrope
wrote, each address once. The real lists run once more with "%hosts%" in place of
"%hostname%": every host of a node, joined by ";", which binkd tries in turn; the nodes of
the real lists that give several hosts must get them, and a small list shows the forms of
several hosts that the real lists lack. Once more the real lists run with BINKDCFG naming a
binkd.cfg that defines an uplink and a point by hand, before it includes the node file:
vantrope must leave both out of the node file (one excluded node each), say nothing about
the check, and binkd's dump must show them with the sysop's hosts. binkd runs in an empty
network namespace where one can be made.

usage: binkd_accepts_node_file.py --program PATH [--real-data DIR] [--binkd PATH]
                                   [--emulator CMD]
DIR defaults to tests/data/real. Exit status 0 on success, 1 on a fault (a missing real
list is one), 77 when binkd is not installed.
"""

import argparse
import collections
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
DEFAULT_REAL_DATA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data",
                                     "real")
REAL_LISTS = ("nodelist", "nodelist.002", "FSXNET.220", "tqwnet.233", "net5020.ndl",
              "pnt5020.ndl")
TEMPLATE = "node %address%@%domain% %hostname% -"
ALL_HOSTS_TEMPLATE = "node %address%@%domain% %hosts% -"
DOMAINS = {"fidonet": "2", "fsxnet": "21", "tqwnet": "1337", "formnet": "99", "hnet": "7"}
SYSOP = ["ADDRESSINPHONE", "ADDRESSINIPFLAG", "ADDRESSINSYSTEM", "ADDRESSINSYSTEMPNT"]
ASTERISKS = ["USEASTERISKS", "USEASTERISKSPNT"]
REAL_SOURCES = ["NODELIST nodelist fidonet 1",
                "NODELIST nodelist.002 fidonet 1",
                "NODELIST FSXNET.220 fsxnet 21",
                "NODELIST tqwnet.233 tqwnet 1337",
                "NODELIST net5020.ndl fidonet 2",
                "POINTLIST pnt5020.ndl fidonet"]


def node_line(number: str, system: str, flags: str, phone: str = "-Unpublished-",
              keyword: str = "") -> str:
    return f"{keyword},{number},{system},Nowhere,Test_Sysop,{phone},300,CM,{flags}\r\n"


# Host forms vantrope writes that the real lists do not show, and the lines they give.
# Parse mode only shows that binkd takes a port written as +80, 0x50 or $50; it does not
# show which port binkd would call.
FORMS_NODELIST = "".join([
    node_line("99", "Forms_Zone", "IBN:zone.example.org", keyword="Zone"),
    node_line("1", "IPv6_Port", "IBN:[2001:db8::1]:24554"),
    node_line("2", "IPv6", "IBN:[2001:db8::2]"),
    node_line("3", "Highest_Port", "IBN:bbs.example.org:65535"),
    node_line("4", "Port_For_INA", "INA:bbs.example.net,IBN:24555"),
    node_line("5", "No_Host", "IBN"),
    node_line("6", "No_Host_Port", "IBN:24556"),
    node_line("7", "Phone", "IBN", phone="000-192-0-2-7"),
    node_line("8", "Phone_Dot", "IBN", phone="000-192-0-2-8-"),
    node_line("9", "IP_Flag", "IBN,IP:198.51.100.9"),
    node_line("10", "sys.example.org", "IBN"),
    node_line("11", "Signed_Port", "IBN:bbs.example.org:+80"),
    node_line("12", "Hex_Port", "IBN:bbs.example.org:0x50"),
    node_line("13", "Dollar_Port", "INA:bbs.example.org,IBN:$50"),
])
FORMS_POINTLIST = ("Boss,99:99/1\r\n"
                   + node_line("1", "Point_IPv6", "IBN:[2001:db8::3]:24555", keyword="Point")
                   + node_line("2", "Point_No_Host", "IBN", keyword="Point"))
FORMS_SOURCES = ["NODELIST forms.lst formnet 99", "POINTLIST formpts.lst formnet"]

# Every line with "alias" or "odd" in its host must be passed over: the odd ones would make
# binkd refuse the whole configuration, the aliases would give a valid node another host.
HOSTILE_NODELIST = "".join([
    node_line("7", "Zone", "CM", keyword="Zone"),
    node_line("250", "Net", "CM", keyword="Host"),
    node_line("1", "One", "IBN:one.example.org"),
    node_line("0001", "Zeros", "IBN:alias-zeros.example.org"),
    node_line("4294967297", "Wrap", "IBN:alias-wrap.example.org"),
    node_line("1.0", "Point_Zero", "IBN:alias-point-zero.example.org"),
    node_line("65537", "Past_16_Bits", "IBN:alias-16.example.org"),
    *(node_line(number, "Odd", "IBN:odd.example.org")
      for number in ("+1", "-1", "$1", "0x1", "1a", "", "abc", " 1", "1/1", "1:1")),
    node_line("2", "Two", "IBN:two.example.org"),
    node_line("abc", "Odd_Net", "IBN:odd-net.example.org", keyword="Host"),
    node_line("1", "Odd_Net_Node", "IBN:alias-odd-net.example.org"),
    node_line("0250", "Net_Again", "CM", keyword="Host"),
    node_line("2", "Two_Again", "IBN:alias-two.example.org"),
    node_line("3", "Three", "IBN:three.example.org"),
    node_line("+7", "Odd_Zone", "CM", keyword="Zone"),
    node_line("250", "Net", "CM", keyword="Host"),
    node_line("4", "Odd_Zone_Node", "IBN:odd-zone.example.org"),
    node_line("07", "Zone_Again", "CM", keyword="Zone"),
    node_line("250", "Net", "CM", keyword="Host"),
    node_line("5", "Five", "IBN:five.example.org"),
])
HOSTILE_POINTLIST = "".join([
    "Boss,7:250/1\r\n",
    node_line("1", "Point_One", "IBN:point1.example.org", keyword="Point"),
    node_line("0", "Point_Zero", "IBN:alias-boss.example.org", keyword="Point"),
    node_line("01", "Point_Zeros", "IBN:alias-point1.example.org", keyword="Point"),
    node_line("65536", "Point_Past_16_Bits", "IBN:alias-p16.example.org", keyword="Point"),
    node_line("1.5", "Odd_Point", "IBN:odd-point.example.org", keyword="Point"),
    "Boss,7:250/1.0\r\n",
    node_line("2", "Boss_Point_Zero", "IBN:alias-b0.example.org", keyword="Point"),
    "Boss,250/1\r\n",
    node_line("3", "Boss_No_Zone", "IBN:odd-boss.example.org", keyword="Point"),
    "Boss,007:0250/0001\r\n",
    node_line("2", "Point_Two", "IBN:point2.example.org", keyword="Point"),
])
HOSTILE_SOURCES = ["NODELIST hostile.lst hnet 7", "POINTLIST hostpts.lst hnet"]
HOSTILE_NODE_FILE = [f"node {address}@hnet {host} -" for address, host in [
    ("7:250/1", "one.example.org"),
    ("7:250/1.1", "point1.example.org"),
    ("7:250/1.2", "point2.example.org"),
    ("7:250/2", "two.example.org"),
    ("7:250/3", "three.example.org"),
    ("7:250/5", "five.example.org"),
]]
FORMS_NODE_FILE = [f"node {address}@formnet {host} -" for address, host in [
    ("99:99/0", "zone.example.org"),
    ("99:99/1", "[2001:db8::1]:24554"),
    ("99:99/1.1", "[2001:db8::3]:24555"),
    ("99:99/1.2", "*"),
    ("99:99/2", "[2001:db8::2]"),
    ("99:99/3", "bbs.example.org:65535"),
    ("99:99/4", "bbs.example.net:24555"),
    ("99:99/5", "*"),
    ("99:99/6", "*:24556"),
    ("99:99/7", "192.0.2.7"),
    ("99:99/8", "192.0.2.8."),
    ("99:99/9", "198.51.100.9"),
    ("99:99/10", "sys.example.org"),
    ("99:99/11", "bbs.example.org:+80"),
    ("99:99/12", "bbs.example.org:0x50"),
    ("99:99/13", "bbs.example.org:$50"),
]]

# Every node of the real lists that gives more than one host, with its hosts.
REAL_SEVERAL_HOSTS = {
    "1:1/23@fidonet": "DERBYCITYBBS.COM:24554;DERBYCITYBBS.COM",
    "1:261/100@fidonet": "filegate.net:24555;filegate.net",
    "2:40/0@fidonet": "fido.vbd.su;2992.mooo.com",
    "2:45/0@fidonet": "82.209.239.18;unnamed.by",
    "2:240/5832@fidonet": "datenbahn.spdns.de;bamberg-ot.de",
    "2:240/5833@fidonet": "datenbahn.spdns.org;datenbahn.ydns.eu",
    "2:240/5834@fidonet": "datenbahn.dd-dns.de;bamberg-ot.de;datenbahn.ydns.eu",
    "2:280/5555@fidonet": "fido.vlist.eu;fido4to6.vlist.eu",
    "2:400/0@fidonet": "fido.vbd.su;2992.mooo.com",
    "2:400/2992@fidonet": "fido.vbd.su;2992.mooo.com",
    "2:451/0@fidonet": "82.209.239.18;unnamed.by",
    "2:452/0@fidonet": "82.209.239.18;unnamed.by",
    "2:453/0@fidonet": "82.209.239.18;unnamed.by",
    "2:455/0@fidonet": "82.209.239.18;unnamed.by",
    "2:455/19@fidonet": "82.209.239.18;unnamed.by",
    "2:5000/111@fidonet": "fido.byte.ru;byte.nsk.su",
    "2:5020/113@fidonet": "horris.now.im;horris.privatedns.org",
    "2:5020/921@fidonet": "fido.bibirevo.net;f921.n5020.z2.binkp.net",
    "2:5020/1042@fidonet": "f1042.g0x.ru:24556;f1042.n5020.z2.binkp.net:24556",
    "2:5020/2992@fidonet": "fido.vbd.su;2992.mooo.com",
    "2:5030/410@fidonet": "f410.s0t.ru;udaw.ru",
    "2:5080/102@fidonet": "vps.vashadmin.su;binkd.node.grumbler.org;binkp.vashadmin.su",
}

# Several hosts in the forms the real lists lack: IPv6, ports, INA hosts with ports.
SEVERAL_NODELIST = "".join([
    node_line("98", "Several_Zone", "IBN:zone.example.org,IBN:[2001:db8::9]", keyword="Zone"),
    node_line("1", "IPv6_Ports", "IBN:[2001:db8::1]:24554,IBN:[2001:db8::2],IBN:b.example.org:80"),
    node_line("2", "INA_Ports", "IBN:24555,IBN,INA:a.example.org,INA:[2001:db8::3]"),
    node_line("3", "Phone_First", "IBN,INA:a.example.org:80", phone="000-192-0-2-3"),
])
SEVERAL_SOURCES = ["NODELIST several.lst formnet 98"]
SEVERAL_NODE_FILE = [f"node {address}@formnet {hosts} -" for address, hosts in [
    ("98:98/0", "zone.example.org;[2001:db8::9]"),
    ("98:98/1", "[2001:db8::1]:24554;[2001:db8::2];b.example.org:80"),
    ("98:98/2", "a.example.org:24555;[2001:db8::3]:24555;a.example.org;[2001:db8::3]"),
    ("98:98/3", "192.0.2.3"),
]]

# Nodes that binkd.cfg defines by hand, before it includes the node file: the line, and the
# node and host binkd's dump must show for it. Both are nodes of the real lists.
HAND_NODES = [("node 2:5020/0@fidonet uplink.example.net:24555 secret",
               ("2:5020/0@fidonet", "uplink.example.net:24555")),
              ("node -md 1042.42 point.example.net -",
               ("2:5020/1042.42@fidonet", "point.example.net"))]

# What binkd's dump prints for a node: four blanks, the address with its domain in a column
# of 20 (longer ones cut), a blank, then the host list and the node's other fields.
DUMP_INDENT = 4
DUMP_ADDRESS_WIDTH = 20


class Fault(Exception):
    pass


def find_binkd(given):
    if given:
        return given if os.path.isfile(given) else None
    return shutil.which("binkd") or next(
        (path for path in ("/usr/sbin/binkd", "/usr/local/sbin/binkd") if os.path.isfile(path)),
        None)


def isolation_prefix():
    """A command prefix that runs binkd without any network, or [] where none can be made."""
    unshare = shutil.which("unshare")
    if not unshare:
        return []
    for prefix in ([unshare, "-n"], [unshare, "-r", "-n"]):
        try:
            probe = subprocess.run(prefix + ["true"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            continue
        if probe.returncode == 0:
            return prefix
    return []


def run_vantrope(command, folder, template, settings, sources):
    config = ["NODEFILE nodes.inc", f"FORMAT {template}", *settings, *sources]
    with open(os.path.join(folder, "vantrope.cfg"), "w") as f:
        f.write("".join(line + "\n" for line in config))
    completed = subprocess.run(command + ["-c", "vantrope.cfg"], cwd=folder,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    output = completed.stdout.decode("latin-1")
    if completed.returncode != 0:
        raise Fault(f"vantrope ended with status {completed.returncode}:\n" + output)
    with open(os.path.join(folder, "nodes.inc"), "rb") as f:
        data = f.read()
    if not data.endswith(b"\r\n"):
        raise Fault("the node file is empty or does not end with a line break")
    return data.decode("latin-1").split("\r\n")[:-1], output


def written_nodes(lines):
    """(address@domain, host) of every node file line."""
    nodes = []
    for line in lines:
        words = line.split(" ")
        if len(words) != 4 or words[0] != "node" or words[3] != "-" or "@" not in words[1]:
            raise Fault(f"node file line not of the template's shape: {line!r}")
        nodes.append((words[1], words[2]))
    return nodes


def write_binkd_config(folder, hand_nodes=()):
    inbound = os.path.join(folder, "inbound")
    os.makedirs(inbound, exist_ok=True)
    lines = []
    for domain, zone in DOMAINS.items():
        outbound = os.path.join(folder, "outbound", domain)
        os.makedirs(outbound, exist_ok=True)
        lines.append(f"domain {domain} {outbound} {zone}")
    lines += ["address 2:5020/9999@fidonet 21:1/9999@fsxnet 1337:1/9999@tqwnet 99:99/9999@formnet"
              " 98:98/9999@formnet 7:7/9999@hnet",
              'sysname "vantrope test"',
              'sysop "vantrope test"',
              'location "nowhere"',
              "nodeinfo 115200,TCP,BINKP",
              f"inbound {inbound}",
              f"inbound-nonsecure {inbound}",
              f"temp-inbound {inbound}",
              *(line for line, _ in hand_nodes),
              f"include {os.path.join(folder, 'nodes.inc')}"]
    path = os.path.join(folder, "binkd.cfg")
    with open(path, "w") as f:
        f.write("".join(line + "\n" for line in lines))
    return path


def dump_sections(dump):
    """binkd's dump as {keyword: [indented lines]}."""
    sections = collections.defaultdict(list)
    keyword = None
    for line in dump.splitlines():
        if line.startswith(" " * DUMP_INDENT) and keyword:
            sections[keyword].append(line)
        elif line and not line.startswith(" "):
            keyword = line.split(" ", 1)[0]
    return sections


def dumped_nodes(section):
    nodes = []
    start = DUMP_INDENT + DUMP_ADDRESS_WIDTH
    for line in section:
        if len(line) <= start or line[start] != " ":
            raise Fault(f"node line of binkd's dump not understood: {line!r}")
        nodes.append((line[DUMP_INDENT:start].rstrip(), line[start + 1:].split(" ", 1)[0]))
    return nodes


def check_with_binkd(binkd, prefix, folder, lines, hand_nodes=()):
    config = write_binkd_config(folder, hand_nodes)
    completed = subprocess.run(prefix + [binkd, "-d", config], cwd=folder,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    dump = completed.stdout.decode("latin-1")
    messages = completed.stderr.decode("latin-1")
    if completed.returncode != 0:
        raise Fault(f"binkd refused the configuration (status {completed.returncode}):\n"
                    + messages + dump[-2000:])
    sections = dump_sections(dump)
    nodes = written_nodes(lines)

    declared = {line.split()[0] for line in sections["domain"]}
    used = {address.split("@", 1)[1] for address, _ in nodes}
    if not used <= declared:
        raise Fault(f"domains used but not in binkd's dump: {sorted(used - declared)}")

    expected = collections.Counter((address[:DUMP_ADDRESS_WIDTH], host)
                                   for address, host in nodes + [node for _, node in hand_nodes])
    dumped = collections.Counter(dumped_nodes(sections["node"]))
    # binkd keeps one node per address, so a second line for an address it reads alike
    # would leave one dumped node short; addresses longer than the column are cut alike.
    twice = [address for address, count in
             collections.Counter(address for address, _ in dumped.elements()).items()
             if count > 1 and len(address) < DUMP_ADDRESS_WIDTH]
    if twice:
        raise Fault(f"addresses twice in binkd's dump: {twice[:10]}")
    if dumped != expected:
        missing = list((expected - dumped).elements())[:10]
        extra = list((dumped - expected).elements())[:10]
        raise Fault(f"binkd's dump lists {sum(dumped.values())} nodes for {len(nodes)} lines;"
                    f" written but not dumped: {missing}; dumped but not written: {extra}")
    return len(nodes)


def check_hand_nodes_left_out(lines_without, lines, output, hand_nodes):
    """The node file made under BINKDCFG (lines) is the one made without it (lines_without)
    less the nodes binkd.cfg defines; nothing about binkd.cfg is reported (its domains are
    all declared, the node file included)."""
    defined = {node for _, (node, _) in hand_nodes}
    expected = [line for line in lines_without if line.split(" ")[1] not in defined]
    if len(expected) != len(lines_without) - len(defined):
        raise Fault(f"the nodes binkd.cfg defines are not each in the node file once: {defined}")
    if lines != expected:
        raise Fault("under BINKDCFG the node file is not the one without it less the nodes"
                    f" binkd.cfg defines: {sorted(set(lines) ^ set(expected))[:10]}")
    warnings = [line for line in output.splitlines() if line.startswith("?")]
    if warnings:
        raise Fault(f"warnings about a sound binkd.cfg: {warnings}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--real-data", default=DEFAULT_REAL_DATA_DIR)
    parser.add_argument("--binkd", default=None)
    # What runs a cross-built program (such as wine), its words separated by ";".
    parser.add_argument("--emulator", default="")
    options = parser.parse_args()

    binkd = find_binkd(options.binkd)
    if not binkd:
        print("skipped: binkd is not installed (Debian package binkd)")
        return SKIP
    missing = [name for name in REAL_LISTS
               if not os.path.isfile(os.path.join(options.real_data, name))]
    if missing:
        print(f"FAIL the real lists {missing} are not in {options.real_data!r}")
        return 1
    prefix = isolation_prefix()
    if prefix:
        print(f"note: binkd runs under {' '.join(os.path.basename(word) for word in prefix)}")
    else:
        print("note: no network namespace could be made; binkd runs without one")
    emulator = options.emulator.split(";") if options.emulator else []
    command = emulator + [os.path.abspath(options.program)]

    runs = [("real lists, usual switches", TEMPLATE, SYSOP, REAL_SOURCES, None, ()),
            ("real lists, with asterisks", TEMPLATE, SYSOP + ASTERISKS, REAL_SOURCES, None, ()),
            ("real lists, every host", ALL_HOSTS_TEMPLATE, SYSOP, REAL_SOURCES, None, ()),
            ("host forms", TEMPLATE, SYSOP + ASTERISKS, FORMS_SOURCES, FORMS_NODE_FILE, ()),
            ("several hosts", ALL_HOSTS_TEMPLATE, SYSOP, SEVERAL_SOURCES, SEVERAL_NODE_FILE, ()),
            ("hostile addresses", TEMPLATE, SYSOP, HOSTILE_SOURCES, HOSTILE_NODE_FILE, ()),
            ("real lists, hand-written nodes kept", ALL_HOSTS_TEMPLATE,
             SYSOP + ["BINKDCFG binkd.cfg"], REAL_SOURCES, None, HAND_NODES)]
    failed = False
    for name, template, settings, sources, expected_lines, hand_nodes in runs:
        folder = tempfile.mkdtemp(prefix="vantrope-binkd-")
        try:
            for list_name in REAL_LISTS:
                shutil.copyfile(os.path.join(options.real_data, list_name),
                                os.path.join(folder, list_name))
            for file_name, text in (("forms.lst", FORMS_NODELIST),
                                    ("formpts.lst", FORMS_POINTLIST),
                                    ("hostile.lst", HOSTILE_NODELIST),
                                    ("several.lst", SEVERAL_NODELIST),
                                    ("hostpts.lst", HOSTILE_POINTLIST)):
                with open(os.path.join(folder, file_name), "wb") as f:
                    f.write(text.encode("latin-1"))
            if hand_nodes:
                # A run before, without the check, also leaves the node file that binkd.cfg
                # includes by its full path, by which it is known.
                lines_without, _ = run_vantrope(
                    command, folder, template,
                    [setting for setting in settings if not setting.startswith("BINKDCFG")],
                    sources)
                write_binkd_config(folder, hand_nodes)
            lines, output = run_vantrope(command, folder, template, settings, sources)
            if hand_nodes:
                check_hand_nodes_left_out(lines_without, lines, output, hand_nodes)
            if expected_lines is not None and lines != expected_lines:
                raise Fault(f"vantrope wrote {lines}, expected {expected_lines}")
            if template == ALL_HOSTS_TEMPLATE and sources == REAL_SOURCES:
                several = {address: host for address, host in written_nodes(lines) if ";" in host}
                if several != REAL_SEVERAL_HOSTS:
                    raise Fault(f"nodes with several hosts: {several},"
                                f" expected {REAL_SEVERAL_HOSTS}")
            count = check_with_binkd(binkd, prefix, folder, lines, hand_nodes)
            print(f"ok   {name}: binkd took all {count} nodes")
        except Fault as fault:
            failed = True
            print(f"FAIL {name}: {fault}")
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
