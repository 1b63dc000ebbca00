"""A run whose configuration names lists of which none could be read (not found, not
opened, not unpacked) keeps the node file it has, says so after the totals and ends with
status 5; one list read, even an empty one or one read only in part, writes as usual."""

from harness import NO_ADDRESS, NO_LIST_READ, Case, crlf, report, totals

OLD_NODE_FILE = b"2:2/1 old.example\r\n2:2/2 older.example\r\n"
# An empty result never replaces a node file that has lines.
KEPT_EMPTY = '! node file kept: "out.txt": 0 lines would replace 2'
ONE_NODE = ",7,Sys,Here,Sysop,-Unpublished-,300,IBN:seven.example\r\n"
ARJ_ARCHIVE = b"\x60\xea\x29\x00\r\n" + ONE_NODE.encode()


def config(*lines: str) -> str:
    return "NODEFILE out.txt\nFORMAT %address% %hostname%\n" + "".join(l + "\n" for l in lines)


CANNOT_READ_ANY = [
    '? cannot open nodelist: "missing.001"',
    '? cannot find "lists/nodelist.*" in ""',
    '? cannot unpack pointlist: "points.arj"',
]

CASES = [
    Case("no list found, opened or unpacked: the old node file stays byte for byte, status 5",
         files={"vantrope.cfg": config("NODELIST missing.001 fidonet 2",
                                       "NODELIST lists/nodelist.* fidonet 2",
                                       "POINTLIST points.arj fidonet"),
                "lists/other.txt": ONE_NODE, "points.arj": ARJ_ARCHIVE,
                "out.txt": OLD_NODE_FILE},
         stdout=report(*CANNOT_READ_ANY, *totals(0, 0, 0, 0), NO_LIST_READ),
         status=5, outputs={"out.txt": OLD_NODE_FILE}),
    Case("no list read and no node file yet: none is made",
         files={"vantrope.cfg": config("NODELIST missing.001 fidonet 2")},
         stdout=report('? cannot open nodelist: "missing.001"', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5, absent=["out.txt"]),
    Case("no list read is found before MAXSHRINK, whose test is then not made",
         files={"vantrope.cfg": config("MAXSHRINK 0", "NODELIST missing.001 fidonet 2"),
                "out.txt": OLD_NODE_FILE},
         stdout=report('? cannot open nodelist: "missing.001"', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5, outputs={"out.txt": OLD_NODE_FILE}),
    Case("no list read with the node file on standard output: no node file, status 5",
         files={"vantrope.cfg": "NODEFILE\nFORMAT %address%\nNODELIST missing.001 fidonet 2\n"},
         stdout=report('? cannot open nodelist: "missing.001"', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5),
    Case("the FORMAT warnings come first, the line of no list read last",
         files={"vantrope.cfg": "NODEFILE out.txt\nFOO\nNODELIST missing.001 fidonet 2\n",
                "out.txt": OLD_NODE_FILE},
         stdout=report("? unknown configuration keyword: FOO", NO_ADDRESS,
                       '? cannot open nodelist: "missing.001"', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5, outputs={"out.txt": OLD_NODE_FILE}),

    # One list read is enough.
    Case("one list read among lists that are not: the node file is written as usual",
         files={"vantrope.cfg": config("NODELIST missing.001 fidonet 2",
                                       "NODELIST nodelist.002 fidonet 2",
                                       "POINTLIST points.arj fidonet"),
                "nodelist.002": ONE_NODE, "points.arj": ARJ_ARCHIVE, "out.txt": OLD_NODE_FILE},
         stdout=report('? cannot open nodelist: "missing.001"',
                       '* parsing nodelist  : "nodelist.002" [1]',
                       '? cannot unpack pointlist: "points.arj"', *totals(1, 0, 0, 1)),
         outputs={"out.txt": crlf("2:2/7 seven.example")}),
    # A list read without nodes is a list read: what keeps the old file then is the
    # empty result, not the lists.
    Case("an empty list is a list read: the empty result keeps the node file",
         files={"vantrope.cfg": config("NODELIST missing.001 fidonet 2",
                                       "NODELIST empty.002 fidonet 2"),
                "empty.002": "", "out.txt": OLD_NODE_FILE},
         stdout=report('? cannot open nodelist: "missing.001"',
                       '* parsing nodelist  : "empty.002" [0]', *totals(0, 0, 0, 0),
                       KEPT_EMPTY),
         status=5, outputs={"out.txt": OLD_NODE_FILE}),
    Case("an empty list is a list read: MAXSHRINK 100 empties the node file",
         files={"vantrope.cfg": config("MAXSHRINK 100", "NODELIST missing.001 fidonet 2",
                                       "NODELIST empty.002 fidonet 2"),
                "empty.002": "", "out.txt": OLD_NODE_FILE},
         stdout=report('? cannot open nodelist: "missing.001"',
                       '* parsing nodelist  : "empty.002" [0]', *totals(0, 0, 0, 0)),
         outputs={"out.txt": b""}),
    Case("an empty list on standard input is a list read",
         files={"vantrope.cfg": config("POINTLIST"), "out.txt": OLD_NODE_FILE}, stdin=b"",
         stdout=report('* parsing pointlist : "" [0]', *totals(0, 0, 0, 0), KEPT_EMPTY),
         status=5, outputs={"out.txt": OLD_NODE_FILE}),
    Case("a list read only in part is a list read",
         files={"vantrope.cfg": config("NODELIST /proc/self/mem fidonet 2"),
                "out.txt": OLD_NODE_FILE},
         stdout=report('* parsing nodelist  : "/proc/self/mem" [0]',
                       '? cannot read "/proc/self/mem" to its end', *totals(0, 0, 0, 0),
                       KEPT_EMPTY),
         status=5, outputs={"out.txt": OLD_NODE_FILE}, platform="posix"),
]
