"""The CRC a list carries at the end of its first line: the CRC-16/XMODEM of the rest of
the list up to its SUB or its end, every line break counted as CR LF and every byte of a
line counted, also past the 255 bytes a line keeps. A list that differs keeps its nodes and
draws one warning after its progress line; a first line that carries no CRC checks nothing.

The CRCs here come from Python's binascii.crc_hqx (CRC-CCITT from 0, which is XMODEM). The
real lists, which must all check in every form they travel in, are in cases_zip.py."""

import binascii
import io
import re
import zipfile

from cases_zip import wrong_crc
from harness import Case, crlf, report, totals

CONFIG = "NODEFILE nodes.txt\nFORMAT %address% %hostname%\n"
NODELIST_CONFIG = CONFIG + "NODELIST nodelist.178 fidonet 2\n"
TITLE = ";A Test Nodelist for Friday, June 27, 2025 -- Day number 178"
PROGRESS = '* parsing nodelist  : "nodelist.178"'
BAD = '? bad CRC in nodelist: "nodelist.178"'


def node_line(keyword, number, host, system=None):
    system = system or f"Node_{number}"
    return f"{keyword},{number},{system},City,Op,-Unpublished-,300,CM,IBN:{host}"


LINES = [
    ";",
    node_line("Zone", 2, "z2.example.org", "Zone_2"),
    node_line("Host", 250, "n250.example.org", "Net_250"),
    node_line("", 1, "one.example.org"),
    node_line("", 2, "two.example.org"),
    node_line("", 3, "three.example.org"),
]
NODES = ["2:2/0 z2.example.org", "2:250/0 n250.example.org", "2:250/1 one.example.org",
         "2:250/2 two.example.org", "2:250/3 three.example.org"]
BODY = crlf(*LINES)
# A comment of 300 bytes: the reader keeps 255 of them, the CRC counts all.
LONG_COMMENT = ";" + "c" * 299
LONG_BODY = crlf(LINES[0], LONG_COMMENT, *LINES[1:])


def crc(text):
    return binascii.crc_hqx(text, 0)


def published(body, checked=None, title=TITLE, end=b"\x1a"):
    """A list as its maker writes it: the title with the CRC of checked (the body itself
    unless given), CR LF, the body, a SUB."""
    value = crc(body if checked is None else checked)
    return f"{title} : {value:05d}\r\n".encode() + body + end


def line_breaks(data, line_break):
    return re.sub(rb"\r\n|\r|\n", line_break, data)


def body_with_small_crc():
    """The body after a comment chosen so that its CRC is below 10000 (written with a
    leading zero)."""
    for number in range(1000):
        body = crlf(f";{number}", *LINES)
        if crc(body) < 10000:
            return body
    raise AssertionError("no comment found")


INTACT = published(BODY)
HEAD = INTACT[:INTACT.index(b"\r\n") + 2]
CUT_AT_LINE = INTACT[:INTACT.index(b",2,Node_2")]
CUT_MID_LINE = INTACT[:INTACT.index(b",2,Node_2") + 11]
CUT_REST = CUT_AT_LINE[len(HEAD):]
SUB_IN_THE_MIDDLE = INTACT.replace(b",3,Node_3", b"\x1a,3,Node_3")
MIXED_BREAKS = (HEAD + b"\n".join(line.encode() for line in LINES[:3]) + b"\r"
                + crlf(*LINES[3:]) + b"\x1a")


def titled(first_line):
    """The list cut at a line boundary under another first line: were that line taken
    for a CRC, the cut would show."""
    return first_line.encode("latin-1") + b"\r\n" + CUT_REST


# name, list bytes, bad CRC, nodes offered.
LIST_CASES = [
    # Lists that check: the CRC is that of the text as published, whatever became of its
    # line breaks and of what follows its SUB.
    ("as published", INTACT, False, NODES),
    ("with LF line breaks", line_breaks(INTACT, b"\n"), False, NODES),
    ("with lone CR line breaks", line_breaks(INTACT, b"\r"), False, NODES),
    ("with line breaks of every kind", MIXED_BREAKS, False, NODES),
    ("without its SUB", published(BODY, end=b""), False, NODES),
    ("with bytes after its SUB", INTACT + b"\r\nHost,999,,,,,,IBN:x.example\r\n", False, NODES),
    ("published without a line break after its last line", published(BODY[:-2]), False, NODES),
    ("with a comment of 300 bytes, every byte counted", published(LONG_BODY), False, NODES),
    ("with a CRC below 10000", published(body_with_small_crc()), False, NODES),
    # Damaged lists: the nodes read stay, the warning follows the progress line.
    ("cut at a line boundary", CUT_AT_LINE, True, NODES[:3]),
    ("cut in the middle of a line", CUT_MID_LINE, True, NODES[:3]),
    ("with one byte changed", INTACT.replace(b"Node_2", b"Node_X"), True, NODES),
    ("with a SUB in the middle", SUB_IN_THE_MIDDLE, True, NODES[:4]),
    ("whose last line break was lost on the way", published(BODY, end=b"")[:-2], True, NODES),
    ("whose CRC counts a long line only to its cut",
     published(LONG_BODY, checked=crlf(LINES[0], LONG_COMMENT[:255], *LINES[1:])), True, NODES),
    # First lines that carry no CRC check nothing.
    ("cut, whose first line ends in 4 digits", titled(f"{TITLE} : {crc(BODY) % 10000:04d}"),
     False, NODES[:3]),
    ("cut, whose first line ends in 6 digits", titled(f"{TITLE} : 0{crc(BODY):05d}"),
     False, NODES[:3]),
    ("cut, whose first line ends in a value above 65535", titled(f"{TITLE} : 65536"),
     False, NODES[:3]),
    ("cut, whose first line does not begin with a semicolon",
     titled(f"{TITLE[1:]} : {crc(BODY):05d}"), False, NODES[:3]),
    ("cut, whose first line has no colon", titled(f"{TITLE} {crc(BODY):05d}"), False, NODES[:3]),
    ("cut, whose CRC stands past the 255 bytes the first line keeps",
     titled(f"{TITLE}{'.' * 200} : {crc(BODY):05d}"), False, NODES[:3]),
    ("cut, whose first line is empty", b"\r\n" + CUT_AT_LINE, False, NODES[:3]),
]


def list_case(name, data, bad, nodes):
    lines = [f"{PROGRESS} [{len(nodes)}]"] + ([BAD] if bad else [])
    return Case(f"a list {name}: {'bad CRC' if bad else 'no CRC line'}",
                files={"vantrope.cfg": NODELIST_CONFIG, "nodelist.178": data},
                stdout=report(*lines, *totals(len(nodes), 0, 0, len(nodes))),
                outputs={"nodes.txt": crlf(*nodes)})


def zipped(data, method):
    target = io.BytesIO()
    with zipfile.ZipFile(target, "w", compression=method) as archive:
        archive.writestr(zipfile.ZipInfo("NODELIST.178", (2025, 6, 27, 12, 0, 0)), data,
                         compress_type=method)
    return target.getvalue()


POINTS = crlf("Boss,2:250/1", node_line("Point", 1, "p1.example.org"),
              node_line("Point", 2, "p2.example.org"))
DAMAGED = INTACT.replace(b"Node_2", b"Node_X")
ALL_NODES = crlf(*NODES)

OTHER_CASES = [
    Case("a pointlist with a bad CRC says pointlist",
         files={"vantrope.cfg": CONFIG + "POINTLIST pointlist.178 fidonet\n",
                "pointlist.178": published(POINTS).replace(b"p2.", b"q2.")},
         stdout=report('* parsing pointlist : "pointlist.178" [2]',
                       '? bad CRC in pointlist: "pointlist.178"', *totals(2, 0, 0, 2)),
         outputs={"nodes.txt": crlf("2:250/1.1 p1.example.org", "2:250/1.2 q2.example.org")}),
    Case("a pointlist that checks draws nothing",
         files={"vantrope.cfg": CONFIG + "POINTLIST pointlist.178 fidonet\n",
                "pointlist.178": line_breaks(published(POINTS), b"\n")},
         stdout=report('* parsing pointlist : "pointlist.178" [2]', *totals(2, 0, 0, 2)),
         outputs={"nodes.txt": crlf("2:250/1.1 p1.example.org", "2:250/1.2 p2.example.org")}),
    Case("a list on standard input is checked the same way",
         files={"vantrope.cfg": CONFIG + "NODELIST\n"}, stdin=DAMAGED,
         stdout=report('* parsing nodelist  : "" [5]', '? bad CRC in nodelist: ""',
                       *totals(5, 0, 0, 5)),
         outputs={"nodes.txt": ALL_NODES}),
    Case("a damaged list deflated in a ZIP archive: bad CRC with the archive's path",
         files={"vantrope.cfg": NODELIST_CONFIG,
                "nodelist.178": zipped(DAMAGED, zipfile.ZIP_DEFLATED)},
         stdout=report(f"{PROGRESS} [5]", BAD, *totals(5, 0, 0, 5)),
         outputs={"nodes.txt": ALL_NODES}),
    Case("a damaged list stored in a ZIP archive: bad CRC",
         files={"vantrope.cfg": NODELIST_CONFIG,
                "nodelist.178": zipped(DAMAGED, zipfile.ZIP_STORED)},
         stdout=report(f"{PROGRESS} [5]", BAD, *totals(5, 0, 0, 5)),
         outputs={"nodes.txt": ALL_NODES}),
    Case("a damaged list whose archive member fails its CRC-32 draws only the read warning",
         files={"vantrope.cfg": NODELIST_CONFIG,
                "nodelist.178": wrong_crc(zipped(DAMAGED, zipfile.ZIP_DEFLATED))},
         stdout=report(f"{PROGRESS} [5]", '? cannot read "nodelist.178" to its end',
                       *totals(5, 0, 0, 5)),
         outputs={"nodes.txt": ALL_NODES}),
    Case("the warning stands under its own list; the next list is checked afresh",
         files={"vantrope.cfg": NODELIST_CONFIG + "NODELIST nodelist.179 fsxnet 21\n",
                "nodelist.178": CUT_AT_LINE,
                "nodelist.179": published(crlf(node_line("", 7, "seven.example.org")))},
         stdout=report(f"{PROGRESS} [3]", BAD, '* parsing nodelist  : "nodelist.179" [1]',
                       *totals(4, 0, 0, 4)),
         outputs={"nodes.txt": crlf(*NODES[:3], "21:21/7 seven.example.org")}),
]

CASES = [list_case(*row) for row in LIST_CASES] + OTHER_CASES
