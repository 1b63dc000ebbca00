"""BINKDCFG: the node file checked against binkd's configuration, read as binkd reads it
(words, quotes, escapes, %VARIABLES%, comments, keywords in any case, include files nested
8 levels deep). The nodes that binkd.cfg's own node lines give a host are left out of the
node file and counted as excluded; after the totals, the domains of the written nodes
that binkd cannot read or has no domain line for, then a node file that binkd.cfg does
not include."""

import os

from cases_real_lists import NODELIST_2025_LEFT_OUT, SYSOP, Source, real_case
from harness import Case, crlf, report, totals

FORMAT = "FORMAT node %address%@%domain% %hostname% -"


def list_line(keyword: str, number: str, host: str) -> str:
    return f"{keyword},{number},Sys_{number},City,Op,-Unpublished-,300,CM,IBN:{host}\r\n"


FIDO_LIST = (list_line("Zone", "2", "z2.example.org") + list_line("Host", "5020", "h.example.org")
             + "".join(list_line("", str(n), f"n{n}.example.org") for n in (1, 2, 3)))
POINT_LIST = "Boss,2:5020/1\r\n" + list_line("Point", "7", "p7.example.org")
OTHER_LIST = list_line("Zone", "21", "z21.example.net") + list_line("", "1", "o1.example.net")

# Every node of the three lists, in the node file's order: (address, which domain, host).
NODES = [("2:2/0", "fido", "z2.example.org"), ("2:5020/0", "fido", "h.example.org"),
         ("2:5020/1", "fido", "n1.example.org"), ("2:5020/1.7", "point", "p7.example.org"),
         ("2:5020/2", "fido", "n2.example.org"), ("2:5020/3", "fido", "n3.example.org"),
         ("21:21/0", "other", "z21.example.net"), ("21:21/1", "other", "o1.example.net")]

# The usual head of binkd.cfg: both domains and the system's own address.
HEAD = ("domain fidonet /var/spool/binkd/fidonet 2\n"
        "domain othernet /var/spool/binkd/othernet 21\n"
        "address 2:5020/999@fidonet\n")
INCLUDE = "include nodes.inc\n"
NOT_INCLUDED = '? binkd configuration does not include the node file: "nodes.inc"'


def cannot_open(path: str) -> str:
    return f'? cannot open binkd configuration: "{path}"'


def no_domain_line(domain: str, nodes: int) -> str:
    return f'? no "domain {domain}" line in binkd configuration: {nodes} nodes'


def binkd_case(name, binkd, excluded=(), read=(), after=(), domains=None, line_format=FORMAT,
               more_settings=(), old_node_file=None, **more):
    """The three lists against binkd (the text of binkd.cfg, or a dict of files): the nodes
    of excluded (addresses) are left out; read: the lines while binkd.cfg is read; after:
    those after the totals."""
    names = {"fido": "fidonet", "point": "fidonet", "other": "othernet", **(domains or {})}
    config = ["NODEFILE nodes.inc", line_format, "BINKDCFG binkd.cfg", *more_settings,
              f"NODELIST fido.lst {names['fido']} 2", f"POINTLIST points.lst {names['point']}",
              f"NODELIST other.lst {names['other']} 21"]
    files = {"vantrope.cfg": "".join(line + "\n" for line in config), "fido.lst": FIDO_LIST,
             "points.lst": POINT_LIST, "other.lst": OTHER_LIST}
    files.update(binkd if isinstance(binkd, dict) else {"binkd.cfg": binkd})
    if old_node_file is not None:
        files["nodes.inc"] = old_node_file
    kept = [node for node in NODES if node[0] not in excluded]
    assert len(kept) + len(excluded) == len(NODES), "an excluded address not among the nodes"
    template = line_format.split(" ", 1)[1]

    def node_line(address, which, host):
        return (template.replace("%address%", address).replace("%domain%", names[which])
                .replace("%hostname%", host))

    # The registry orders domains by their bytes, whether the lines show them or not.
    kept.sort(key=lambda node: names[node[1]].encode())
    return Case(name, files=files,
                stdout=report(*read, '* parsing nodelist  : "fido.lst" [5]',
                              '* parsing pointlist : "points.lst" [1]',
                              '* parsing nodelist  : "other.lst" [2]',
                              *totals(8, len(excluded), 0, len(kept)), *after),
                outputs={"nodes.inc": crlf(*(node_line(*node) for node in kept))}, **more)


def chain(levels: int, last: str) -> dict:
    """binkd.cfg including level1.cfg, which includes level2.cfg, and so on to the given
    level, whose text is last."""
    files = {"binkd.cfg": HEAD + "include level1.cfg\n"}
    for level in range(1, levels):
        files[f"level{level}.cfg"] = f"include level{level + 1}.cfg\n"
    files[f"level{levels}.cfg"] = last
    return files


DOMAIN_CASES = [
    binkd_case("every domain known and the node file included: nothing to say", HEAD + INCLUDE),
    binkd_case("a list's domain without its domain line",
               "domain fidonet /var/spool/binkd/fidonet 2\naddress 2:5020/999\n" + INCLUDE,
               after=[no_domain_line("othernet", 2)]),
    binkd_case("domain lines and keywords in any letter case; a domain line below the include"
               " counts too",
               "DOMAIN FidoNet /var/spool/binkd/fidonet 2\nAddress 2:5020/999\nInclude nodes.inc\n"
               "Domain OTHERNET /var/spool/binkd/othernet 21\n"),
    binkd_case("domains of the node file by letter case: one line each, named as first written"
               " (capitals sort first), counting the nodes of both",
               "domain othernet /var/spool/binkd/othernet 21\naddress 21:1/999\n" + INCLUDE,
               domains={"point": "FidoNet"}, after=[no_domain_line("FidoNet", 6)]),
    binkd_case("an alias above the include is a domain; an alias below it, or of an undeclared"
               " domain, is none",
               "domain fidonet /var/spool/binkd/fidonet 2\naddress 2:5020/999\n"
               "domain fsxnet alias-for nowhere\ndomain othernet ALIAS-FOR fidonet\n"
               + INCLUDE + "domain tqwnet alias-for fidonet\n",
               domains={"fido": "fsxnet", "point": "tqwnet"},
               after=[no_domain_line("fsxnet", 5), no_domain_line("tqwnet", 1)]),
    binkd_case("a domain binkd cannot read, and one it does not know",
               HEAD + INCLUDE, domains={"point": "fido_net.2", "other": "21net"},
               after=['? binkd cannot read domain "21net": 2 nodes',
                      no_domain_line("fido_net.2", 1)]),
    binkd_case("a domain of 33 characters is one binkd cannot read, and 32 one it can",
               HEAD + f"domain {'d' * 32} /var/spool/binkd/d 3\n" + INCLUDE,
               domains={"point": "d" * 32, "other": "e" * 33},
               after=[f'? binkd cannot read domain "{"e" * 33}": 2 nodes']),
    binkd_case("without %domain% in FORMAT no domain is checked",
               "domain fidonet /var/spool/binkd/fidonet 2\naddress 2:5020/999\n" + INCLUDE,
               line_format="FORMAT node %address% %hostname% -", domains={"other": "21net"}),
]

INCLUDE_CASES = [
    binkd_case("include files nested, named as binkd opens them",
               {"binkd.cfg": "domain fidonet /var/spool/binkd/fidonet 2\n"
                             "include conf/second.cfg\n",
                "conf/second.cfg": "address 2:5020/999\ninclude conf/third.cfg\n",
                "conf/third.cfg": "domain othernet /var/spool/binkd/othernet 21\n" + INCLUDE}),
    binkd_case("an include that cannot be opened is reported; the rest is still read",
               HEAD + "include missing.cfg\ninclude conf\n" + INCLUDE,
               read=[cannot_open("missing.cfg"), cannot_open("conf")],
               setup=lambda folder: os.mkdir(os.path.join(folder, "conf"))),
    binkd_case("an include in quotes, with blanks, escapes and a variable",
               {"binkd.cfg": HEAD + 'include "my binkd/part one.cfg"  # the nodes\n',
                "my binkd/part one.cfg": 'include my\\ binkd/%PART_NAME%.cfg\n',
                "my binkd/two.cfg": "include \"nodes\".inc\n"},
               env={"PART_NAME": "two"}),
    binkd_case("an include of the node file under another name (the same file)",
               HEAD + "include ./nodes.inc\n", old_node_file=b"node 2:5020/9@fidonet old -\r\n"),
    binkd_case("a node file that does not exist yet is known by its name only",
               HEAD + "include ./nodes.inc\n", read=[cannot_open("./nodes.inc")],
               after=[NOT_INCLUDED]),
    binkd_case("an include of a symbolic link to the node file",
               HEAD + "include link.inc\n", old_node_file=b"",
               setup=lambda folder: os.symlink("nodes.inc", os.path.join(folder, "link.inc")),
               platform="posix"),
    binkd_case("no include of the node file, or one with two names, which is no include",
               HEAD + "include nodes.inc nodes.inc\n# include nodes.inc\n", after=[NOT_INCLUDED]),
    binkd_case("the node file included from the deepest level that may include",
               chain(7, INCLUDE)),
    binkd_case("an include one level deeper is not made: of a file, and of the node file",
               chain(8, "include level9.cfg\n" + INCLUDE) | {"level9.cfg": INCLUDE},
               read=[cannot_open("level9.cfg"), cannot_open("nodes.inc")], after=[NOT_INCLUDED]),
    binkd_case("a binkd configuration that cannot be opened: its warning and nothing more",
               {"other.cfg": HEAD + "node 2:5020/1 uplink.example.org\n"},
               read=[cannot_open("binkd.cfg")]),
    Case("an empty BINKDCFG turns the check off (the last line wins)",
         files={"vantrope.cfg": "NODEFILE nodes.inc\n" + FORMAT + "\nBINKDCFG missing.cfg\n"
                "BINKDCFG\nNODELIST other.lst othernet 21\n", "other.lst": OTHER_LIST},
         stdout=report('* parsing nodelist  : "other.lst" [2]', *totals(2, 0, 0, 2)),
         outputs={"nodes.inc": crlf("node 21:21/0@othernet z21.example.net -",
                                    "node 21:21/1@othernet o1.example.net -")}),
]

NODE_CASES = [
    binkd_case("node lines in every form of address define their nodes",
               "domain fidonet /var/spool/binkd/fidonet 2\n"
               "domain othernet /var/spool/binkd/othernet 21\naddress 2:5020/1@fidonet\n"
               "node 2:2/0@FIDONET a.example.org\n"
               "node 5020/0 b.example.org\nnode 2 c.example.org\nnode /3 d.example.org\n"
               "node .7 e.example.org\nnode 21:21/1 f.example.org\n" + INCLUDE,
               excluded=["2:2/0", "2:5020/0", "2:5020/2", "2:5020/3", "2:5020/1.7", "21:21/1"]),
    binkd_case("options first and between, quotes and tabs; a line without a host, one whose"
               " host is a comment and a commented line define nothing",
               HEAD + 'node -md -pipe "ssh -q %%s" -Bw 10k/5k 2:5020/1 -nr up.example.org pw\n'
               "node\t2:2/0\t\"[2001:db8::1]\"\t# the uplink\n"
               "node 2:5020/2 - secret\nnode 2:5020/3 \"\" secret\nnode 2:5020/0\n"
               "node 2:5020/1.7 #p7.example.org\n# node 21:21/0 z.example.org\n" + INCLUDE,
               excluded=["2:5020/1", "2:2/0"]),
    binkd_case("node lines that binkd cannot take are passed over, as is any above the first"
               " address; the address of a point or the node itself with point 0",
               "domain fidonet /var/spool/binkd/fidonet 2\n"
               "domain othernet /var/spool/binkd/othernet 21\n"
               "node 2:5020/2@fidonet early.example.org\naddress 5020/1\nnode 3 early.example.org\n"
               "address 2:5020/999\nnode 2:5020/65536 x.example.org\nnode 2:/1 x.example.org\n"
               "node /1.7 x.example.org\nnode 2:5020/1@9net x.example.org\nnode two x.example.org\n"
               "node 2:5020/1.0 one.example.org\nnode 5020/1.7 p.example.org\n" + INCLUDE,
               excluded=["2:5020/1", "2:5020/1.7"]),
    binkd_case("a node's domain: the zone's domain line, an alias above the include, a domain"
               " of another letter case",
               "domain fidonet /var/spool/binkd/fidonet 2\naddress 2:5020/999\n"
               "domain othernet /var/spool/binkd/othernet 21\ndomain fsx alias-for othernet\n"
               "node 21:21/0@fsx a.example.org\nnode 21:21/1@OtherNet b.example.org\n"
               "node 2:5020/1@othernet c.example.org\n" + INCLUDE,
               domains={"other": "fsx"}, excluded=["21:21/0", "21:21/1"]),
    binkd_case("without %domain% in FORMAT a node's domain is its zone's",
               HEAD + "node 21:21/1@othernet a.example.org\nnode 2:5020/1@othernet b.example.org\n"
               + INCLUDE, line_format="FORMAT node %address% %hostname% -",
               domains={"other": "anything"}, excluded=["21:21/1"]),
    binkd_case("a hand-defined node counts with EXCLUDE's, and a node both exclude counts once",
               HEAD + "node 2:5020/1 a.example.org\nnode 2:5020/2 b.example.org\n" + INCLUDE,
               more_settings=["EXCLUDE 2:5020/2", "EXCLUDE 2:5020/3"],
               excluded=["2:5020/1", "2:5020/2", "2:5020/3"]),
]


# Past its first MiB a list is parsed on threads.
LONG_LIST = "".join(list_line("", str(n), f"n{n}.example.org") for n in range(1, 20001))
LONG_CASES = [
    Case(f"a long list, VANTROPE_THREADS={threads}: the nodes binkd.cfg defines are left out",
         files={"vantrope.cfg": "NODEFILE nodes.inc\n" + FORMAT + "\nBINKDCFG binkd.cfg\n"
                "NODELIST long.lst fidonet 2\n", "long.lst": LONG_LIST,
                "binkd.cfg": HEAD + "node 2:2/5 a.example.org\nnode 2:2/19999 b.example.org\n"
                + INCLUDE},
         env={"VANTROPE_THREADS": threads},
         stdout=report('* parsing nodelist  : "long.lst" [20000]', *totals(20000, 2, 0, 19998)),
         outputs={"nodes.inc": crlf(*(f"node 2:2/{n}@fidonet n{n}.example.org -"
                                      for n in range(1, 20001) if n not in (5, 19999)))})
    for threads in ("1", "4")]


def real_with_binkd(case: Case) -> Case:
    """The real nodelist and fsxNet's under a binkd.cfg that defines the uplink 2:5020/0 by
    hand and lacks fsxNet's domain line: the model of cases_real_lists excludes the uplink."""
    config = case.files["vantrope.cfg"].replace("EXCLUDE 2:5020/0\n", "BINKDCFG binkd.cfg\n")
    case.files["vantrope.cfg"] = config
    case.files["binkd.cfg"] = ("domain fidonet /var/spool/binkd/outbound 2\n"
                               "address 2:5020/999@fidonet\n"
                               "node 2:5020/0@fidonet uplink.example.net:24555 secret\n"
                               "include nodes.inc\n")
    case.stdout += crlf(no_domain_line("fsxnet", 270))
    return case


CASES = DOMAIN_CASES + INCLUDE_CASES + NODE_CASES + LONG_CASES + [
    # 920 nodes of the FidoNet list and 271 of fsxNet's (21:21/0 twice, Zone and Region).
    real_with_binkd(real_case(
        "the real FidoNet and fsxNet lists against a binkd.cfg without fsxNet's domain line",
        SYSOP, [Source("nodelist", "fidonet", "1", NODELIST_2025_LEFT_OUT),
                Source("FSXNET.220", "fsxnet", "21")],
        [920, 271], (1191, 1, 1, 1189), absent=["2:5020/0@fidonet"], excludes=["2:5020/0"])),
]
