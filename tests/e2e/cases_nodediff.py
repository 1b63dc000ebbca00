"""Nodediffs applied to the list they update: the chain found by first lines, newest first,
each candidate tried once; every form of a diff that does not apply (which changes nothing
but draws its warning); diffs as text and inside a ZIP, by fixed name and by pattern, in
NODELISTPATH, for a pointlist; line breaks of every kind; a line past 255 bytes; a list on
standard input, which takes none; and the real tqwNet list and its nodediff, which must
give the node file of the list they make."""

import binascii
import difflib
import io
import os
import re
import subprocess
import zipfile

import harness
from harness import Case, crlf, real_data, report, totals

UTC = {"TZ": "UTC"}
WEEK_1 = 1767225600  # 2026-01-01 00:00:00 UTC
DAY = 86400
CONFIG = "NODEFILE nodes.txt\nFORMAT %address% %hostname%\n"


def crc(data):
    return binascii.crc_hqx(data, 0)


def node(number, host, keyword=""):
    return f"{keyword},{number},Node_{number},City,Op,-Unpublished-,300,CM,IBN:{host}"


def titled(day, lines, crc_change=0):
    """A whole list as its lines: the title of that day with the CRC of the lines after it
    (changed by crc_change, to damage it), then the lines."""
    body = crlf(*lines)
    title = f";A Test Nodelist for day {day} : {crc(body) ^ crc_change:05d}"
    return [title] + lines


def text(lines, end="\x1a"):
    return crlf(*lines) + end.encode("latin-1")


def commands(old, new):
    """A nodediff that turns the lines old into the lines new."""
    out = [old[0]]
    matcher = difflib.SequenceMatcher(a=old, b=new, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            out.append(f"C{i2 - i1}")
            continue
        if i2 > i1:
            out.append(f"D{i2 - i1}")
        if j2 > j1:
            out.append(f"A{j2 - j1}")
            out.extend(new[j1:j2])
    return out


BODY_100 = [";S a comment", node(2, "z2.example.org", "Zone"), node(250, "n250.example.org", "Host"),
            node(1, "one.example.org"), node(2, "two.example.org"), node(3, "three.example.org")]
LIST_100 = titled(100, BODY_100)
# Day 107: node 2 moves to another host, node 4 joins.
LIST_107 = titled(107, BODY_100[:4] + [node(2, "two.new.example.org"), BODY_100[5],
                                       node(4, "four.example.org")])
# Day 114: node 1 leaves.
LIST_114 = titled(114, LIST_107[1:4] + LIST_107[5:])
# Another way to day 107: node 5 joins instead.
LIST_107_OTHER = titled(107, BODY_100 + [node(5, "five.example.org")])

DIFF_107 = commands(LIST_100, LIST_107)
DIFF_114 = commands(LIST_107, LIST_114)

NODES_100 = ["2:2/0 z2.example.org", "2:250/0 n250.example.org", "2:250/1 one.example.org",
             "2:250/2 two.example.org", "2:250/3 three.example.org"]
NODES_107 = NODES_100[:3] + ["2:250/2 two.new.example.org", "2:250/3 three.example.org",
                             "2:250/4 four.example.org"]
NODES_114 = NODES_107[:2] + NODES_107[3:]
NODES_107_OTHER = NODES_100 + ["2:250/5 five.example.org"]

# The hand-written form of DIFF_107, which the damaged diffs change one line of.
assert DIFF_107 == [LIST_100[0], "D1", "A1", LIST_107[0], "C4", "D1", "A1", LIST_107[5], "C1",
                    "A1", LIST_107[7]], DIFF_107


def applying(*paths):
    return [f'* applying nodediff : "{path}"' for path in paths]


def cannot_apply(path):
    return f'? cannot apply nodediff: "{path}"'


def parsed(path, count, kind="nodelist  "):
    return f'* parsing {kind}: "{path}" [{count}]'


def run(lines, nodes):
    """A report of these lines, then the totals of a run that wrote nodes."""
    return report(*lines, *totals(len(nodes), 0, 0, len(nodes)))


def nodelist_config(*diff_lines, nodelist="nodelist.100", extra=""):
    return (CONFIG + extra + f"NODELIST {nodelist} fidonet 2\n"
            + "".join(f"NODEDIFF {name}\n" for name in diff_lines))


def zipped(name, data):
    target = io.BytesIO()
    with zipfile.ZipFile(target, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(zipfile.ZipInfo(name, (2026, 1, 1, 0, 0, 0)), data)
    return target.getvalue()


def line_breaks(data, line_break):
    return re.sub(rb"\r\n|\r|\n", line_break, data)


def replaced(lines, at, *new):
    """The lines with the one at index at replaced by new (none: removed)."""
    return lines[:at] + list(new) + lines[at + 1:]


# name, the damaged diff's lines. Each changes nothing but draws the warning.
DAMAGED = [
    ("a bad letter", replaced(DIFF_107, 4, "X4")),
    ("a command in lower case", replaced(DIFF_107, 4, "c4")),
    ("a command with a trailing blank", replaced(DIFF_107, 4, "C4 ")),
    ("a command without its number", replaced(DIFF_107, 4, "C")),
    ("an A past the end of the diff", replaced(DIFF_107, 9, "A2")),
    ("a C past the end of the list", replaced(DIFF_107, 8, "C2")),
    ("a D past the end of the list", replaced(DIFF_107, 5, "D3")),
    ("lines of the list left over", replaced(DIFF_107, 8)),
    ("a bad CRC", replaced(DIFF_107, 3, titled(107, LIST_107[1:], crc_change=1)[0])),
    ("a new first line without a CRC", replaced(DIFF_107, 3, ";A Test Nodelist for day 107")),
    ("a diff cut short", DIFF_107[:7]),
]


def damaged_case(name, lines):
    return Case(f"a diff with {name} does not apply and changes nothing",
                files={"vantrope.cfg": nodelist_config("nodediff.*"),
                       "nodelist.100": text(LIST_100), "nodediff.d07": text(lines)},
                stdout=run([cannot_apply("nodediff.d07"), parsed("nodelist.100", 5)], NODES_100),
                outputs={"nodes.txt": crlf(*NODES_100)})


LONG_NODE = node(6, "six.example.org") + "," + "X" * 300
LIST_107_LONG = titled(107, BODY_100 + [LONG_NODE])

POINTS_100 = titled(100, ["Boss,2:250/1", node(1, "p1.example.org", "Point")])
POINTS_107 = titled(107, POINTS_100[1:] + [node(2, "p2.example.org", "Point")])

DIFFS_BY_DATE = {"nodediff.d07": WEEK_1 + 7 * DAY, "nodediff.d14": WEEK_1 + 14 * DAY}


def same_node_file_as_the_new_list(result):
    """Runs the program again on tqwnet.233 alone: the node file must be the same."""
    command = list(harness.emulator) + [harness.program, "-c", "list233.cfg"]
    completed = subprocess.run(command, cwd=result.folder, capture_output=True, timeout=60)
    assert completed.returncode == 0, completed.stdout
    assert completed.stdout == report(parsed("tqwnet.233", 164), *totals(164, 0, 1, 163)), \
        completed.stdout
    assert result.file("nodes.txt") == result.file("nodes233.txt"), "node files differ"


def traced(inject):
    """A run under strace that makes an open of nodediff.d07 fail as inject says (its
    opens counted one by one): the diff removed at that moment."""
    def setup(_folder):
        if harness.emulator:
            raise harness.Skip("strace runs native programs only")
        try:
            probe = subprocess.run(["strace", "-o", "/dev/null", "true"], capture_output=True)
        except FileNotFoundError:
            raise harness.Skip("strace not found")
        if probe.returncode != 0:
            raise harness.Skip("strace cannot trace here")
    # LeakSanitizer cannot run under ptrace; a sanitized build is traced without it.
    return dict(setup=setup, platform="posix",
                env={"ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1"},
                wrapper=["strace", "-f", "-o", "/dev/null", "-P", "nodediff.d07",
                         "-e", f"inject=openat:error=ENOENT:{inject}"])


# Day 0 and the 40 days after it, each adding a node, with a diff for each day.
DAILY = [titled(0, BODY_100)]
for _day in range(1, 41):
    DAILY.append(titled(_day, DAILY[-1][1:] + [node(100 + _day, f"n{_day}.example.org")]))
DAILY_DIFFS = {f"nodediff.{day:03d}": text(commands(DAILY[day - 1], DAILY[day]))
               for day in range(1, 41)}


def daily_nodes(day):
    return NODES_100 + [f"2:250/{100 + d} n{d}.example.org" for d in range(1, day + 1)]


def chain_cut_with_a_word(result):
    """However far the chain came with the handles there were, the diff it stopped at
    drew its warning and the node file is the list of that day."""
    lines = result.stdout.decode("latin-1").split("\r\n")
    applied = [line for line in lines if line.startswith("* applying nodediff")]
    day = len(applied)
    assert applied == applying(*[f"nodediff.{d:03d}" for d in range(1, day + 1)]), applied
    assert day < 40, "every diff applied: the limit let the chain through"
    assert cannot_apply(f"nodediff.{day + 1:03d}") in lines, "the chain was cut without a word"
    assert result.file("nodes.txt") == crlf(*daily_nodes(day)), "node file of another day"


def unsanitized(_folder):
    # A sanitizer's runtime needs file handles of its own (it tests memory through a pipe),
    # and finds faults that are none when there are none left.
    with open(harness.program, "rb") as f:
        contents = f.read()
    if b"__asan_init" in contents or b"__tsan_init" in contents:
        raise harness.Skip("a sanitized build cannot run out of file handles")


def huge_candidates(folder):
    """Files whose first line is longer than any list's: a sparse 20 GB text and ZIP
    archives of a member of 1 GiB of zeros (small on disk)."""
    with open(os.path.join(folder, "nodediff.big"), "wb") as f:
        f.truncate(20 * 10**9)
    packed = io.BytesIO()
    with zipfile.ZipFile(packed, "w") as archive:
        member = zipfile.ZipInfo("NODEDIFF.D99", (2026, 1, 1, 0, 0, 0))
        member.compress_type = zipfile.ZIP_DEFLATED
        member._compresslevel = 9  # noqa: SLF001 (ZipInfo takes no level of its own)
        with archive.open(member, "w") as data:
            zeros = bytes(1 << 20)
            for _ in range(1024):
                data.write(zeros)
    for number in range(4):
        with open(os.path.join(folder, f"nodediff.z{number}"), "wb") as f:
            f.write(packed.getvalue())


CASES = [damaged_case(name, lines) for name, lines in DAMAGED] + [
    Case("a chain of two found by first lines, also when the later diff is dated older",
         files={"vantrope.cfg": nodelist_config("nodediff.*"),
                "nodelist.100": text(LIST_100), "nodediff.d07": text(DIFF_107),
                "nodediff.d14": text(DIFF_114)},
         # The later diff is dated older: the chain goes by first lines.
         mtimes={"nodediff.d07": WEEK_1 + 14 * DAY, "nodediff.d14": WEEK_1 + 7 * DAY},
         env=UTC,
         stdout=run(applying("nodediff.d07", "nodediff.d14") + [parsed("nodelist.100", 5)],
                    NODES_114),
         outputs={"nodes.txt": crlf(*NODES_114)}),
    Case("of two diffs with one first line the newer that applies is used: newer bad, older good",
         files={"vantrope.cfg": nodelist_config("nodediff.*"),
                "nodelist.100": text(LIST_100), "nodediff.new": text(DAMAGED[0][1]),
                "nodediff.old": text(commands(LIST_100, LIST_107_OTHER))},
         mtimes={"nodediff.new": WEEK_1 + 8 * DAY, "nodediff.old": WEEK_1 + 7 * DAY}, env=UTC,
         stdout=run([cannot_apply("nodediff.new")] + applying("nodediff.old")
                    + [parsed("nodelist.100", 6)], NODES_107_OTHER),
         outputs={"nodes.txt": crlf(*NODES_107_OTHER)}),
    Case("of two good diffs with one first line only the newer is used; the older no longer fits",
         files={"vantrope.cfg": nodelist_config("nodediff.*"),
                "nodelist.100": text(LIST_100), "nodediff.new": text(DIFF_107),
                "nodediff.old": text(commands(LIST_100, LIST_107_OTHER))},
         mtimes={"nodediff.new": WEEK_1 + 8 * DAY, "nodediff.old": WEEK_1 + 7 * DAY}, env=UTC,
         stdout=run(applying("nodediff.new") + [parsed("nodelist.100", 6)], NODES_107),
         outputs={"nodes.txt": crlf(*NODES_107)}),
    Case("of equally new diffs the path sorting last is tried first",
         files={"vantrope.cfg": nodelist_config("nodediff.*"),
                "nodelist.100": text(LIST_100), "nodediff.a": text(DIFF_107),
                "nodediff.b": text(commands(LIST_100, LIST_107_OTHER))},
         mtimes={"nodediff.a": WEEK_1 + 7 * DAY, "nodediff.b": WEEK_1 + 7 * DAY}, env=UTC,
         stdout=run(applying("nodediff.b") + [parsed("nodelist.100", 6)], NODES_107_OTHER),
         outputs={"nodes.txt": crlf(*NODES_107_OTHER)}),
    Case("older diffs, unrelated ones, archives of other kinds and the list itself are passed over "
         "without a word",
         # A fixed list name: a pattern would never pick a file its own diffs match.
         files={"vantrope.cfg": CONFIG + "NODELIST nodelist.100 fidonet 2\nNODEDIFF nodelist.*\n"
                                "NODEDIFF nodediff.*\n",
                "nodelist.100": text(LIST_100),
                # The diff that made day 100 from day 93: its first line is day 93's.
                "nodediff.d00": text(commands(titled(93, BODY_100[:5]), LIST_100)),
                "nodediff.xyz": text(commands(titled(100, [";another network"]),
                                              titled(107, [";another network", ";more"]))),
                "nodediff.a07": b"\x60\xea" + text(DIFF_107),  # ARJ
                "nodediff.empty": b"",
                "nodelist.d07": text(DIFF_107)},
         mtimes={"nodelist.100": WEEK_1 + 10 * DAY, "nodelist.d07": WEEK_1 + 7 * DAY}, env=UTC,
         stdout=run(applying("nodelist.d07") + [parsed("nodelist.100", 6)], NODES_107),
         outputs={"nodes.txt": crlf(*NODES_107)}),
    Case("a diff inside a ZIP archive, by fixed name",
         files={"vantrope.cfg": nodelist_config("nodediff.z07"),
                "nodelist.100": text(LIST_100),
                "nodediff.z07": zipped("NODEDIFF.D07", text(DIFF_107))},
         stdout=run(applying("nodediff.z07") + [parsed("nodelist.100", 6)], NODES_107),
         outputs={"nodes.txt": crlf(*NODES_107)}),
    Case("a ZIP list and a ZIP diff, by pattern",
         files={"vantrope.cfg": nodelist_config("nodediff.z*", nodelist="nodelist.z00"),
                "nodelist.z00": zipped("NODELIST.100", text(LIST_100)),
                "nodediff.z07": zipped("NODEDIFF.D07", text(DIFF_107)),
                "nodediff.z14": zipped("NODEDIFF.D14", text(DIFF_114))},
         mtimes={"nodediff.z07": WEEK_1 + 7 * DAY, "nodediff.z14": WEEK_1 + 14 * DAY}, env=UTC,
         stdout=run(applying("nodediff.z07", "nodediff.z14") + [parsed("nodelist.z00", 5)],
                    NODES_114),
         outputs={"nodes.txt": crlf(*NODES_114)}),
    Case("several NODEDIFF lines pool their files, in NODELISTPATH, a file found twice counting once",
         files={"vantrope.cfg": nodelist_config("nodediff.d07", "nodediff.*", "nodediff.d14",
                                                extra="NODELISTPATH lists\n"),
                "lists/nodelist.100": text(LIST_100), "lists/nodediff.d07": text(DIFF_107),
                "lists/nodediff.d14": text(DIFF_114)},
         stdout=run(applying("lists/nodediff.d07", "lists/nodediff.d14")
                    + [parsed("lists/nodelist.100", 5)], NODES_114),
         outputs={"nodes.txt": crlf(*NODES_114)}, platform="posix"),
    Case("a NODEDIFF line without a list line above it draws a warning and is ignored",
         files={"vantrope.cfg": CONFIG + "NODEDIFF nodediff.*\nNODELIST nodelist.100 fidonet 2\n",
                "nodelist.100": text(LIST_100), "nodediff.d07": text(DIFF_107)},
         stdout=run(["? NODEDIFF needs a NODELIST or POINTLIST line above it",
                     parsed("nodelist.100", 5)], NODES_100),
         outputs={"nodes.txt": crlf(*NODES_100)}),
    Case("a pointlist with a diff",
         files={"vantrope.cfg": CONFIG + "POINTLIST points.100 fidonet\nNODEDIFF pointdiff.*\n",
                "points.100": text(POINTS_100),
                "pointdiff.d07": text(commands(POINTS_100, POINTS_107))},
         stdout=run(applying("pointdiff.d07") + [parsed("points.100", 2, "pointlist ")],
                    ["2:250/1.1 p1.example.org", "2:250/1.2 p2.example.org"]),
         outputs={"nodes.txt": crlf("2:250/1.1 p1.example.org", "2:250/1.2 p2.example.org")}),
    Case("a list on standard input takes no diffs",
         files={"vantrope.cfg": CONFIG + "NODELIST\nNODEDIFF nodediff.*\n",
                "nodediff.d07": text(DIFF_107)},
         stdin=text(LIST_100),
         stdout=run([parsed("", 5)], NODES_100),
         outputs={"nodes.txt": crlf(*NODES_100)}),
    Case("a list that cannot be opened takes no diffs",
         files={"vantrope.cfg": nodelist_config("nodediff.*", nodelist="nodelist.999"),
                "nodediff.d07": text(DIFF_107)},
         stdout=report('? cannot open nodelist: "nodelist.999"', *totals(0, 0, 0, 0),
                       "! no list was read: node file not written"),
         status=5, absent=["nodes.txt"]),
    Case("line breaks of every kind, in the list and in the diffs",
         files={"vantrope.cfg": nodelist_config("nodediff.*"),
                "nodelist.100": line_breaks(text(LIST_100), b"\n"),
                "nodediff.d07": line_breaks(text(DIFF_107, end=""), b"\r"),
                "nodediff.d14": (crlf(*DIFF_114[:3]) + line_breaks(crlf(*DIFF_114[3:]), b"\n")
                                 )[:-1]},
         mtimes=DIFFS_BY_DATE, env=UTC,
         stdout=run(applying("nodediff.d07", "nodediff.d14") + [parsed("nodelist.100", 5)],
                    NODES_114),
         outputs={"nodes.txt": crlf(*NODES_114)}),
    Case("a line longer than 255 bytes in an A block: the CRC counts all of it, the reader cuts it",
         files={"vantrope.cfg": nodelist_config("nodediff.*"),
                "nodelist.100": text(LIST_100),
                "nodediff.d07": text(commands(LIST_100, LIST_107_LONG))},
         stdout=run(applying("nodediff.d07") + [parsed("nodelist.100", 6)],
                    NODES_100 + ["2:250/6 six.example.org"]),
         outputs={"nodes.txt": crlf(*NODES_100, "2:250/6 six.example.org")}),
    Case("the real tqwNet list of day 198 and its nodediff give the node file of tqwnet.233",
         files={"vantrope.cfg": "NODEFILE nodes.txt\nFORMAT node %address%@%domain% %hostname% -\n"
                                "NODELIST tqwnet.226 tqwnet 1337\nNODEDIFF tqwnet.d*\n",
                "list233.cfg": "NODEFILE nodes233.txt\n"
                               "FORMAT node %address%@%domain% %hostname% -\n"
                               "NODELIST tqwnet.233 tqwnet 1337\n",
                "tqwnet.226": real_data("tqwnet.226"), "tqwnet.d33": real_data("tqwnet.d33"),
                "tqwnet.233": real_data("tqwnet.233")},
         stdout=report(*applying("tqwnet.d33"), parsed("tqwnet.226", 164),
                       *totals(164, 0, 1, 163)),
         check=same_node_file_as_the_new_list),
    # The list and the diffs stay open from their first read until the list is read.
    Case("a diff removed after its trial is read through the handle it was tried through",
         files={"vantrope.cfg": nodelist_config("nodediff.*"), "nodelist.100": text(LIST_100),
                "nodediff.d07": text(DIFF_107)},
         stdout=run(applying("nodediff.d07") + [parsed("nodelist.100", 6)], NODES_107),
         outputs={"nodes.txt": crlf(*NODES_107)}, **traced("when=3+")),
    Case("a diff removed before its trial draws its warning and the list is read as it is",
         files={"vantrope.cfg": nodelist_config("nodediff.*"), "nodelist.100": text(LIST_100),
                "nodediff.d07": text(DIFF_107)},
         stdout=run([cannot_apply("nodediff.d07"), parsed("nodelist.100", 5)], NODES_100),
         outputs={"nodes.txt": crlf(*NODES_100)}, **traced("when=2+")),
    Case("a chain longer than the open files allowed ends with a warning, never without a word",
         files={"vantrope.cfg": nodelist_config("nodediff.*", nodelist="nodelist.000"),
                "nodelist.000": text(DAILY[0]), **DAILY_DIFFS},
         platform="posix", wrapper=["bash", "-c", 'ulimit -n 32 && exec "$@"', "limited"],
         setup=unsanitized,
         check=chain_cut_with_a_word),
    Case("a candidate whose first line is longer than the list's is passed over unread",
         files={"vantrope.cfg": nodelist_config("nodediff.*"), "nodelist.100": text(LIST_100),
                "nodediff.d07": text(DIFF_107)},
         setup=huge_candidates, timeout=10,
         stdout=run(applying("nodediff.d07") + [parsed("nodelist.100", 6)], NODES_107),
         outputs={"nodes.txt": crlf(*NODES_107)}),
]
