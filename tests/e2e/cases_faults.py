"""Faults and hostile input: a node file that cannot be written, configuration files that
cannot be read or hold binary bytes, lists of garbage, of empty lines, of lines at the
255-byte cut and with a SUB in the middle. Each run must give its one message and exit
status, and keep every node it should."""

import os
import random
import sys

from harness import BANNER, Case, crlf, need_user_and_mount_namespaces, report, totals

FORMAT = "FORMAT node %address%@%domain% %hostname% -"

# A small nodelist whose two nodes every host rule takes from their IBN flags.
NODES = crlf(
    ";S A small nodelist",
    "Zone,2,Europe,Loc,Op,-Unpublished-,300,CM",
    "Host,250,Net,Loc,Op,-Unpublished-,300,CM",
    ",100,Sys,Loc,Op,-Unpublished-,300,CM,IBN:bbs.example",
    ",101,Sys,Loc,Op,-Unpublished-,300,CM,IBN:other.example:24555",
)
NODE_LINES = crlf(
    "node 2:250/100@fidonet bbs.example -",
    "node 2:250/101@fidonet other.example:24555 -",
)
PARSED = '* parsing nodelist  : "nodes.txt" [2]'


def config(*lines: str) -> bytes:
    return crlf(*lines)


def node_file_case(name, node_file, **extra):
    """A run whose only fault is the node file: the lists are read and the totals shown,
    then the one failure line and exit status 3."""
    return Case(name,
                files={"vantrope.cfg": config(f"NODEFILE {node_file}", FORMAT,
                                              "NODELIST nodes.txt fidonet 2"),
                       "nodes.txt": NODES, **extra.pop("files", {})},
                stdout=report(PARSED, *totals(2, 0, 0, 2), f'! cannot write to "{node_file}"'),
                status=3, **extra)


def _make_folder(name):
    return lambda folder: os.mkdir(os.path.join(folder, name))


def _need_namespaces(folder):
    need_user_and_mount_namespaces("a read-only bind mount")


# Runs the program in a user and mount namespace of its own, where the folder "ro" is a
# read-only bind mount of itself: a directory the program may not write into, also as root.
READ_ONLY_FOLDER = ["unshare", "-rm", "sh", "-c",
                    'mount --bind -o ro ro ro && exec "$0" "$@"']

OLD_NODE_FILE = b"node 1:1/1@fidonet old.example -\r\n"

# Runs the program with a standard output whose reader has gone, as under "| head -1" once
# head has ended: every console write fails, and the run must go on to its node file.
CONSOLE_READER_GONE = [sys.executable, "-c",
                       "import os, subprocess, sys\n"
                       "r, w = os.pipe()\n"
                       "os.close(r)\n"
                       "status = subprocess.run(sys.argv[1:], stdout=w).returncode\n"
                       "sys.exit(status if status >= 0 else 128 - status)"]
# Runs the program with a standard input it cannot read (open for writing only).
UNREADABLE_STANDARD_INPUT = ["sh", "-c", 'exec "$0" "$@" 0>/dev/null']


def garbage(size, seed, forbidden=b"\x1a"):
    """Random bytes without the given ones (SUB by default, which would end the input)."""
    generator = random.Random(seed)
    table = bytes(b for b in range(256) if b not in forbidden)
    return bytes(generator.choice(table) for _ in range(size))


# Garbage that cannot make a Zone, Region, Host or Boss line and cannot mention IBN, so the
# nodes between its blocks are exactly the ones the list holds.
LIST_GARBAGE_FORBIDDEN = b"\x1aZzRrHhBI"


def garbage_list(seed, lines):
    blocks = []
    for number, line in enumerate(lines):
        blocks.append(garbage(20000, seed + number, LIST_GARBAGE_FORBIDDEN))
        blocks.append(b"\r\n" + line.encode("latin-1") + b"\r\n")
    blocks.append(garbage(20000, seed + len(lines), LIST_GARBAGE_FORBIDDEN))
    return b"".join(blocks)


GARBAGE_NODELIST = crlf("Zone,2,Europe,Loc,Op,-Unpublished-,300,CM",
                        "Host,250,Net,Loc,Op,-Unpublished-,300,CM") + garbage_list(
    10, [f",{n},Sys,Loc,Op,-Unpublished-,300,CM,IBN:n{n}.example" for n in (1, 2, 3)])
GARBAGE_POINTLIST = crlf("Boss,2:250/1") + garbage_list(
    20, [f",{p},Point,Loc,Op,-Unpublished-,300,IBN:p{p}.example" for p in (7, 8)])


def _check_garbage_configuration(result):
    lines = result.stdout.split(b"\r\n")
    assert lines[:2] == [BANNER.encode("latin-1"), b""], lines[:2]
    tail = crlf(PARSED, *totals(2, 0, 0, 2))
    assert result.stdout.endswith(tail), result.stdout[-300:]
    middle = result.stdout[len(crlf(BANNER, "")):-len(tail)]
    unknown = middle.split(b"\r\n")[:-1]
    assert unknown, "the garbage gave no unknown keyword"
    for line in unknown:
        assert line.startswith(b"? unknown configuration keyword: "), line


def _cut_line(number, length, host_at_end=False):
    """A node line of exactly length bytes. Its host is in its IBN flag; with host_at_end
    the host's last byte is the line's last byte, else padding follows the flag."""
    head = f",{number},Sys,Loc,Op,-Unpublished-,300,IBN:"
    if host_at_end:
        name = "h" * (length - len(head) - len(".example")) + ".example"
        return head + name
    head += f"n{number}.example,"
    return head + "x" * (length - len(head))


def _cut_lines_list():
    """Lines of 254, 255 and 256 bytes, each ended by every line break form, and what the
    node file must then show for them."""
    breaks = [b"\r\n", b"\n", b"\r", b"\n\r"]
    data = crlf("Zone,2,Europe,Loc,Op,-Unpublished-,300,CM",
                "Host,250,Net,Loc,Op,-Unpublished-,300,CM")
    expected = []
    number = 1
    for length in (254, 255, 256):
        for line_break in breaks:
            for host_at_end in (False, True):
                line = _cut_line(number, length, host_at_end)
                assert len(line) == length
                data += line.encode() + line_break
                host = line[:255].split("IBN:")[1].split(",")[0]
                expected.append(f"2:250/{number} {host}")
                number += 1
    # The last line: 256 bytes with no line break at all, then one cut right before a SUB.
    line = _cut_line(number, 256, True)
    data += line.encode()
    expected.append(f"2:250/{number} {line[:255].split('IBN:')[1]}")
    return data, expected, number


CUT_LIST, CUT_EXPECTED, CUT_COUNT = _cut_lines_list()
SUB_LIST = _cut_line(1, 255).encode() + b"\x1a" + _cut_line(2, 10).encode()

SUB_IN_THE_MIDDLE = crlf(
    "Zone,2,Europe,Loc,Op,-Unpublished-,300,CM",
    "Host,250,Net,Loc,Op,-Unpublished-,300,CM",
    ",100,Sys,Loc,Op,-Unpublished-,300,CM,IBN:a.example",
) + (b",101,Sys,Loc,Op,-Unpublished-,300,CM,IBN:b.example\x1a"
     b",102,Sys,Loc,Op,-Unpublished-,300,CM,IBN:c.example\r\n") + crlf(
    ",103,Sys,Loc,Op,-Unpublished-,300,CM,IBN:d.example")

TEN_MILLION_EMPTY_LINES = (
    crlf("Zone,2,Europe,Loc,Op,-Unpublished-,300,CM", "Host,250,Net,Loc,Op,-Unpublished-,300,CM",
         ",1,Sys,Loc,Op,-Unpublished-,300,CM,IBN:first.example")
    # CR LF, LF and lone CR in turn: 3 line breaks for every 4 bytes, 10,000,002 in all.
    + b"\r\n\n\r" * 3333334
    + crlf(",2,Sys,Loc,Op,-Unpublished-,300,CM,IBN:last.example"))

LONG_LINE = b"x" * (10 * 1024 * 1024)

CASES = [
    # The node file.
    node_file_case("a node file on a full disk draws the write failure and status 3",
                   "/dev/full", platform="posix"),
    node_file_case("a node file in a folder that does not exist draws status 3",
                   "missing/nodes.inc", absent=["missing"]),
    node_file_case("a node file that names a folder draws status 3 and leaves the folder",
                   "lists", setup=_make_folder("lists"),
                   check=lambda r: _assert_empty_folder(r.folder, "lists")),
    node_file_case("a node file in a read-only folder draws status 3 and keeps the old file",
                   "ro/nodes.inc", files={"ro/nodes.inc": OLD_NODE_FILE},
                   outputs={"ro/nodes.inc": OLD_NODE_FILE}, wrapper=READ_ONLY_FOLDER,
                   setup=_need_namespaces, platform="posix"),

    Case("a console whose reader has gone does not stop the run before the node file",
         files={"vantrope.cfg": config("NODEFILE out.txt", FORMAT, "NODELIST nodes.txt fidonet 2"),
                "nodes.txt": NODES},
         wrapper=CONSOLE_READER_GONE, stdout=b"", outputs={"out.txt": NODE_LINES},
         platform="posix"),

    # The configuration file.
    Case("a configuration file that is a folder cannot be opened: status 2",
         args=["-c", "conf.d"], setup=_make_folder("conf.d"),
         stdout=report('! cannot open configuration file: "conf.d"'), status=2),
    Case("a configuration file whose first read fails draws the read failure and status 2",
         args=["-c", "/proc/self/mem"], platform="posix",
         stdout=report('! cannot read configuration file: "/proc/self/mem"'), status=2),
    Case("zero bytes in the configuration are bytes like any other",
         files={"vantrope.cfg": b"NODEFILE out.txt\r\n\x00NODEFILE evil.txt\r\n"
                                b"FORMAT a\x00b %address%\r\nEXCLUDE 2:250/101\r\n"
                                b"NODELIST nodes.txt fidonet 2\r\n",
                "nodes.txt": NODES},
         stdout=report("? unknown configuration keyword: \x00NODEFILE",
                       '* parsing nodelist  : "nodes.txt" [2]', *totals(2, 1, 0, 1)),
         outputs={"out.txt": b"a\x00b 2:250/100\r\n"}, absent=["evil.txt"]),
    Case("a 10 MB configuration line is cut at 255 bytes and the lines after it are read",
         files={"vantrope.cfg": b"NODEFILE out.txt\n" + LONG_LINE + b"\nEXCLUDE 2:250/101\n"
                                b"FORMAT %address%\nNODELIST nodes.txt fidonet 2\n",
                "nodes.txt": NODES},
         stdout=report("? unknown configuration keyword: " + "X" * 222,
                       '* parsing nodelist  : "nodes.txt" [2]', *totals(2, 1, 0, 1)),
         outputs={"out.txt": crlf("2:250/100")}),
    Case("binary garbage in the configuration gives unknown keywords and loses no later line",
         files={"vantrope.cfg": garbage(200000, 1) + b"\r\nNODEFILE out.txt\r\n"
                                + FORMAT.encode() + b"\r\nNODELIST nodes.txt fidonet 2\r\n",
                "nodes.txt": NODES},
         check=_check_garbage_configuration, outputs={"out.txt": NODE_LINES}),

    # The lists.
    Case("binary garbage in lists yields exactly the nodes and points between it",
         files={"vantrope.cfg": config("NODEFILE out.txt", "FORMAT %address% %hostname%",
                                       "NODELIST garbage.ndl fidonet 2",
                                       "POINTLIST garbage.pnt fidonet"),
                "garbage.ndl": GARBAGE_NODELIST, "garbage.pnt": GARBAGE_POINTLIST},
         stdout=report('* parsing nodelist  : "garbage.ndl" [3]',
                       '* parsing pointlist : "garbage.pnt" [2]', *totals(5, 0, 0, 5)),
         outputs={"out.txt": crlf("2:250/1 n1.example", "2:250/1.7 p7.example",
                                  "2:250/1.8 p8.example", "2:250/2 n2.example",
                                  "2:250/3 n3.example")}),
    Case("lists whose reads fail keep what was read and warn; the other lists are kept",
         files={"vantrope.cfg": config("NODEFILE out.txt", FORMAT, "NODELIST /proc/self/mem x 2",
                                       "NODELIST nodes.txt fidonet 2", "POINTLIST"),
                "nodes.txt": NODES},
         wrapper=UNREADABLE_STANDARD_INPUT, platform="posix",
         stdout=report('* parsing nodelist  : "/proc/self/mem" [0]',
                       '? cannot read "/proc/self/mem" to its end', PARSED,
                       '* parsing pointlist : "" [0]', '? cannot read "" to its end',
                       *totals(2, 0, 0, 2)),
         outputs={"out.txt": NODE_LINES}),
    Case("a list of ten million empty lines is read to its last node",
         files={"vantrope.cfg": config("NODEFILE out.txt", "FORMAT %address% %hostname%",
                                       "NODELIST empty.ndl fidonet 2"),
                "empty.ndl": TEN_MILLION_EMPTY_LINES},
         stdout=report('* parsing nodelist  : "empty.ndl" [2]', *totals(2, 0, 0, 2)),
         outputs={"out.txt": crlf("2:250/1 first.example", "2:250/2 last.example")},
         timeout=300),
    Case("lines of 254, 255 and 256 bytes end at every line break form",
         files={"vantrope.cfg": config("NODEFILE out.txt", "FORMAT %address% %hostname%",
                                       "NODELIST cut.ndl fidonet 2", "NODELIST sub.ndl sub 2"),
                "cut.ndl": CUT_LIST, "sub.ndl": SUB_LIST},
         stdout=report(f'* parsing nodelist  : "cut.ndl" [{CUT_COUNT}]',
                       '* parsing nodelist  : "sub.ndl" [1]', *totals(CUT_COUNT + 1, 0, 0,
                                                                        CUT_COUNT + 1)),
         outputs={"out.txt": crlf(*CUT_EXPECTED, "2:2/1 n1.example")}),
    Case("a SUB in the middle of a line ends the list there",
         files={"vantrope.cfg": config("NODEFILE out.txt", "FORMAT %address% %hostname%",
                                       "NODELIST sub.ndl fidonet 2"),
                "sub.ndl": SUB_IN_THE_MIDDLE},
         stdout=report('* parsing nodelist  : "sub.ndl" [2]', *totals(2, 0, 0, 2)),
         outputs={"out.txt": crlf("2:250/100 a.example", "2:250/101 b.example")}),
]


def _assert_empty_folder(folder, name):
    path = os.path.join(folder, name)
    assert os.path.isdir(path) and not os.listdir(path), f"{name} was changed"
