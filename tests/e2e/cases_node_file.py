"""The node file: one line per held node from the FORMAT template, its placeholders, the
255-byte cuts, standard output, and the files that cannot be written."""

from harness import NO_ADDRESS, Case, crlf, report, totals


def node(number: str, host: str = "bbs.example.org") -> str:
    return f",{number},Some_BBS,Somewhere,Some_Sysop,-Unpublished-,300,CM,IBN:{host}\r\n"


THREE_NODES = node("1", "one.example.org") + node("2", "two.example.org") + node("3", "[2001:db8::1]:24555")
PROGRESS = '* parsing nodelist  : "nodelist.001" [3]'
THREE_TOTALS = totals(3, 0, 0, 3)


def run(format_line: str, nodes: str = THREE_NODES, domain: str = "fidonet", **expected) -> dict:
    """The files of a run of nodes (zone 2, net 2) with the given FORMAT line."""
    return dict(files={"vantrope.cfg": f"NODEFILE nodes.txt\n{format_line}\n"
                                       f"NODELIST nodelist.001 {domain} 2\n",
                       "nodelist.001": nodes}, **expected)


def unknown_placeholder(text: str) -> str:
    return f'? unknown placeholder in FORMAT: "{text}"'


FILLER = "x" * 229
# The longest address, 17 bytes: with FILLER, "%hostname%" then stands at bytes 247 to 256
# once the address is in, and the cut at 255 leaves "%hostname".
LONGEST_NET = "Zone,65535,x,x,x,x,300,CM\r\nHost,65535,x,x,x,x,300,CM\r\n"

def flags_node(number: str, flags: str) -> str:
    return f",{number},Some_BBS,Somewhere,Some_Sysop,-Unpublished-,300,{flags}\r\n"


def line_of(length: int, number: str, last_flag: str) -> str:
    """A node line of length bytes (before its line break) whose flags end in last_flag."""
    head = flags_node(number, "IBN:a.example,IBN:b.example,").rstrip("\r\n")
    return head + "X" * (length - len(head) - 1 - len(last_flag)) + "," + last_flag + "\r\n"


CASES = [
    Case("the placeholders in any letter case, each as often as it stands",
         **run("FORMAT node %ADDRESS%@%Domain% %hostname% ; %address%",
               stdout=report(PROGRESS, *THREE_TOTALS),
               outputs={"nodes.txt": crlf("node 2:2/1@fidonet one.example.org ; 2:2/1",
                                          "node 2:2/2@fidonet two.example.org ; 2:2/2",
                                          "node 2:2/3@fidonet [2001:db8::1]:24555 ; 2:2/3")})),
    Case("%port%, %% and a lone % are written as they stand; %port% and %addres% are warned about",
         **run("FORMAT %address% %hostname%:%port% %% 100% %addres%",
               nodes=node("1", "h.example"),
               stdout=report(unknown_placeholder("%port%"), unknown_placeholder("%addres%"),
                             '* parsing nodelist  : "nodelist.001" [1]', *totals(1, 0, 0, 1)),
               outputs={"nodes.txt": crlf("2:2/1 h.example:%port% %% 100% %addres%")})),
    Case("a template without placeholders gives the same line for every node",
         **run("FORMAT include nothing", stdout=report(NO_ADDRESS, PROGRESS, *THREE_TOTALS),
               outputs={"nodes.txt": crlf("include nothing", "include nothing",
                                          "include nothing")})),
    Case("an empty FORMAT gives one line break per node",
         **run("FORMAT", stdout=report(NO_ADDRESS, PROGRESS, *THREE_TOTALS),
               outputs={"nodes.txt": b"\r\n\r\n\r\n"})),
    Case("without a FORMAT line every node gives an empty line, and the run says so",
         **run("", stdout=report(NO_ADDRESS, PROGRESS, *THREE_TOTALS),
               outputs={"nodes.txt": b"\r\n\r\n\r\n"})),
    Case("a FORMAT without %address% draws the warning; the lines are made as always",
         **run("FORMAT %domain% %hostname%", stdout=report(NO_ADDRESS, PROGRESS, *THREE_TOTALS),
               outputs={"nodes.txt": crlf("fidonet one.example.org", "fidonet two.example.org",
                                          "fidonet [2001:db8::1]:24555")})),
    Case("a misspelt placeholder is warned about once and written as it stands",
         **run("FORMAT %address% %hostnme% %hostnme% %HOSTNME%", nodes=node("1", "h.example"),
               stdout=report(unknown_placeholder("%hostnme%"), unknown_placeholder("%HOSTNME%"),
                             '* parsing nodelist  : "nodelist.001" [1]', *totals(1, 0, 0, 1)),
               outputs={"nodes.txt": crlf("2:2/1 %hostnme% %hostnme% %HOSTNME%")})),
    Case("only the last FORMAT is checked",
         **run("FORMAT %hostnme%\nFORMAT %address%", nodes=node("1", "h.example"),
               stdout=report('* parsing nodelist  : "nodelist.001" [1]', *totals(1, 0, 0, 1)),
               outputs={"nodes.txt": crlf("2:2/1")})),
    Case("the FORMAT warnings follow the configuration's own, in the order of the check",
         files={"vantrope.cfg": "NODEFILE nodes.txt\nFORMAT %port% %address%\nFOO\n"
                                "FORMAT %Address% %po_rt% %port%@%domian%\nMAXSHRINK x\n"
                                "NODELIST nodelist.001 fidonet 2:\n",
                "nodelist.001": "Zone,2,x,x,x,x,300,CM\r\n" + node("1", "h.example")},
         stdout=report("? unknown configuration keyword: FOO",
                       '? MAXSHRINK needs a number from 0 to 100: "x"',
                       '? default zone is not a number: "2:"',
                       unknown_placeholder("%port%"), unknown_placeholder("%domian%"),
                       '* parsing nodelist  : "nodelist.001" [1]', *totals(1, 0, 0, 1)),
         outputs={"nodes.txt": crlf("2:2/1 %po_rt% %port%@%domian%")}),
    Case("a domain holding %hostname% shows the host in its place",
         **run("FORMAT %address% %domain%", nodes=node("1", "h.example"), domain="at-%hostname%",
               stdout=report('* parsing nodelist  : "nodelist.001" [1]', *totals(1, 0, 0, 1)),
               outputs={"nodes.txt": crlf("2:2/1 at-h.example")})),
    Case("each replacement keeps 255 bytes: a placeholder pushed past them is lost",
         **run(f"FORMAT %address%{FILLER}%hostname%",
               nodes=node("1", "h.example") + LONGEST_NET + node("65535", "h.example"),
               stdout=report('* parsing nodelist  : "nodelist.001" [2]', *totals(2, 0, 0, 2)),
               outputs={"nodes.txt": crlf(f"2:2/1{FILLER}h.example",
                                          f"65535:65535/65535{FILLER}%hostname")})),
    Case("no node at all: MAXSHRINK 100 empties the node file to 0 bytes",
         files={"vantrope.cfg": "NODEFILE nodes.txt\nFORMAT %address%\nMAXSHRINK 100\n",
                "nodes.txt": "old content\r\n"},
         stdout=report(*totals(0, 0, 0, 0)), outputs={"nodes.txt": b""}),
    Case("an empty NODEFILE writes the lines to standard output after the totals",
         files={"vantrope.cfg": "NODEFILE\nFORMAT %address% %hostname%\n"
                                "NODELIST nodelist.001 fidonet 2\n",
                "nodelist.001": THREE_NODES},
         stdout=report(PROGRESS, *THREE_TOTALS, "2:2/1 one.example.org",
                       "2:2/2 two.example.org", "2:2/3 [2001:db8::1]:24555")),
    Case("a NODEFILE that names a folder cannot be written: exit status 3",
         files={"vantrope.cfg": "NODEFILE out\nFORMAT %address%\nNODELIST nodelist.001 fidonet 2\n",
                "nodelist.001": THREE_NODES, "out/keep.txt": "x"},
         stdout=report(PROGRESS, *THREE_TOTALS, '! cannot write to "out"'), status=3),
    Case("a NODEFILE in a missing folder cannot be written: exit status 3",
         files={"vantrope.cfg": "NODEFILE missing/nodes.txt\nFORMAT %address%\n"},
         stdout=report(*totals(0, 0, 0, 0), '! cannot write to "missing/nodes.txt"'), status=3),
    Case("a node file that fills the disk is a failure: exit status 3",
         files={"vantrope.cfg": "NODEFILE /dev/full\nFORMAT %address%\n"
                                "NODELIST nodelist.001 fidonet 2\n",
                "nodelist.001": THREE_NODES},
         stdout=report(PROGRESS, *THREE_TOTALS, '! cannot write to "/dev/full"'), status=3,
         platform="posix"),
    Case("%hosts%: every host of a node; a duplicate's hosts do not replace the first offer's",
         **run("FORMAT node %address% %hosts% %HOSTS%",
               nodes=flags_node("1", "CM,IBN:a.example,IBN:b.example:24555,INA:c.example,IBN")
               + flags_node("2", "IBN:24554,INA:a.example,INA:[2001:db8::1]")
               + flags_node("3", "IBN:one.example")
               + flags_node("1", "IBN:later.example,IBN:other.example"),
               stdout=report('* parsing nodelist  : "nodelist.001" [4]', *totals(4, 0, 1, 3)),
               outputs={"nodes.txt": crlf(
                   "node 2:2/1 a.example;b.example:24555;c.example"
                   " a.example;b.example:24555;c.example",
                   "node 2:2/2 a.example:24554;[2001:db8::1]:24554"
                   " a.example:24554;[2001:db8::1]:24554",
                   "node 2:2/3 one.example one.example")})),
    Case("%hosts%: the last flag of a line cut at 255 bytes gives no host, of one of 255 it does",
         **run("FORMAT %address% %hosts%",
               nodes=line_of(256, "1", "IBN:cut.example.org")
               + line_of(255, "2", "IBN:whole.example.org"),
               stdout=report('* parsing nodelist  : "nodelist.001" [2]', *totals(2, 0, 0, 2)),
               outputs={"nodes.txt": crlf("2:2/1 a.example;b.example",
                                          "2:2/2 a.example;b.example;whole.example.org")})),
]
