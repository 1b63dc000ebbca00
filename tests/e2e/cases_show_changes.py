"""SHOWCHANGES: after the totals, how many lines the new node file adds to the old one and
how many it removes (lines compared whole, repeats counted), then the first of them; also
when MAXSHRINK keeps the old file. Standard output, the file it writes to, devices and
folders get no report."""

import os

import harness
from harness import Case, Skip, crlf, report, totals

FORMAT = "FORMAT node %address%@%domain% %hostname% -"
LIST = b"".join(f",{n},Node_{n},City,Op,-Unpublished-,300,CM,IBN:n{n}.example.org\r\n".encode()
                for n in range(1, 6))
PROGRESS = '* parsing nodelist  : "nodelist.178" [5]'
TOTALS = totals(5, 0, 0, 5)


def line(n: int, host: str = "") -> str:
    return f"node 2:2/{n}@fidonet {host or f'n{n}.example.org'} -"


NEW_FILE = crlf(*(line(n) for n in range(1, 6)))


def counts(added: int, removed: int):
    return [f"* added lines     : {added}", f"* removed lines   : {removed}"]


def changes_case(name, settings, old, *changes, node_file="nodes.txt", after=(), status=0,
                 outputs=None, warnings=(), **more):
    """The five-node list against the old node file old (bytes, or None for none)."""
    config = "\n".join([f"NODEFILE {node_file}", FORMAT, *settings,
                        "NODELIST nodelist.178 fidonet 2"]) + "\n"
    files = {"vantrope.cfg": config, "nodelist.178": LIST}
    if old is not None:
        files[node_file] = old
    return Case(name, files=files, stdout=report(*warnings, PROGRESS, *TOTALS, *changes, *after),
                status=status, outputs={node_file: NEW_FILE} if outputs is None else outputs,
                **more)


MIXED_OLD = crlf(line(1), line(9), line(3), line(8), line(7))

CASES = [
    changes_case("no old node file: every line is added", ["SHOWCHANGES"], None,
                 *counts(5, 0), *(f"+ {line(n)}" for n in range(1, 6))),
    changes_case("added and removed lines in file order", ["SHOWCHANGES"], MIXED_OLD,
                 *counts(3, 3), f"- {line(9)}", f"- {line(8)}", f"- {line(7)}",
                 f"+ {line(2)}", f"+ {line(4)}", f"+ {line(5)}"),
    changes_case("the count limits the lines listed, not the numbers", ["SHOWCHANGES 2"],
                 MIXED_OLD, *counts(3, 3), f"- {line(9)}", f"- {line(8)}", "- ... 1 more",
                 f"+ {line(2)}", f"+ {line(4)}", "+ ... 1 more"),
    changes_case("SHOWCHANGES 0 lists no line, only how many", ["SHOWCHANGES 0"], MIXED_OLD,
                 *counts(3, 3), "- ... 3 more", "+ ... 3 more"),
    changes_case("the last valid SHOWCHANGES wins; a refused one warns",
                 ["SHOWCHANGES 1", "SHOWCHANGES 10000"], MIXED_OLD, *counts(3, 3),
                 f"- {line(9)}", "- ... 2 more", f"+ {line(2)}", "+ ... 2 more",
                 warnings=['? SHOWCHANGES needs a number from 0 to 9999: "10000"']),
    changes_case("of a repeated line the last ones are removed", ["SHOWCHANGES"],
                 crlf(line(1), line(2), line(1), line(3), line(4), line(1), line(5)),
                 *counts(0, 2), f"- {line(1)}", f"- {line(1)}"),
    changes_case("LF line ends and a last line without LF", ["SHOWCHANGES"],
                 (line(1) + "\n" + line(2) + "\r\n" + line(6) + "\n" + line(3)).encode(),
                 *counts(2, 1), f"- {line(6)}", f"+ {line(4)}", f"+ {line(5)}"),
    changes_case("a long old line is compared and shown by its first 255 bytes",
                 ["SHOWCHANGES"], crlf(*(line(n) for n in range(1, 5)), line(5, "h" * 300)),
                 *counts(1, 1), f"- {line(5, 'h' * 300)[:255]}", f"+ {line(5)}"),
    changes_case("when MAXSHRINK keeps the old file, the report shows what the new one would"
                 " change", ["SHOWCHANGES", "MAXSHRINK 0"], MIXED_OLD + crlf(line(1)),
                 *counts(3, 4), f"- {line(9)}", f"- {line(8)}", f"- {line(7)}", f"- {line(1)}",
                 f"+ {line(2)}", f"+ {line(4)}", f"+ {line(5)}",
                 after=['! node file kept: "nodes.txt": 5 lines would replace 6'], status=5,
                 outputs={"nodes.txt": MIXED_OLD + crlf(line(1))}),
    changes_case("a node file in a folder that does not exist: every line is added, then the"
                 " write fails", ["SHOWCHANGES 1"], None, *counts(5, 0), f"+ {line(1)}",
                 "+ ... 4 more", node_file="missing/nodes.txt",
                 after=['! cannot write to "missing/nodes.txt"'], status=3, outputs={}),
    changes_case("a folder as node file gets no report", ["SHOWCHANGES"], None,
                 node_file="out", after=['! cannot write to "out"'], status=3, outputs={},
                 setup=lambda folder: os.mkdir(os.path.join(folder, "out"))),
    Case("a run that read no list reports what the empty file would remove, then keeps the old",
         files={"vantrope.cfg": f"NODEFILE nodes.txt\n{FORMAT}\nSHOWCHANGES\n"
                                "NODELIST missing.178 fidonet 2\n",
                "nodes.txt": crlf(line(1), line(2))},
         stdout=report('? cannot open nodelist: "missing.178"', *totals(0, 0, 0, 0), *counts(0, 2),
                       f"- {line(1)}", f"- {line(2)}", "! no list was read: node file not written"),
         status=5, outputs={"nodes.txt": crlf(line(1), line(2))}),
    Case("standard output gets no report",
         files={"vantrope.cfg": f"NODEFILE\n{FORMAT}\nSHOWCHANGES\n"
                                "NODELIST nodelist.178 fidonet 2\n",
                "nodelist.178": LIST},
         stdout=report(PROGRESS, *TOTALS) + NEW_FILE),
    changes_case("a device gets no report", ["SHOWCHANGES"], None, node_file="/dev/null",
                 outputs={}, platform="posix"),
]


def no_report_in_console(result):
    console = result.file("console.txt")
    assert b"* written nodes   : 5\r\n! node file kept" in console, console
    assert b"added lines" not in console, console


# The file standard output writes to, named as the node file: MAXSHRINK keeps it, so that
# what the run wrote to it stays to be read.
CASES.append(Case(
    "the file standard output writes to gets no report",
    files={"vantrope.cfg": f"NODEFILE console.txt\n{FORMAT}\nSHOWCHANGES\nMAXSHRINK 0\n"
                           "NODELIST nodelist.178 fidonet 2\n",
           "nodelist.178": LIST, "console.txt": crlf(*(line(n) for n in range(1, 10)))},
    wrapper=["sh", "-c", 'exec "$@" >> console.txt', "sh"], stdout=b"", status=5,
    check=no_report_in_console, platform="posix"))


# The report's memory grows with the new node file, not with the old one: under an
# address-space limit far below the old file, the report is made and the node file written.
# A sanitized build cannot run under such a limit.
def limited(folder):
    with open(harness.program, "rb") as f:
        contents = f.read()
    if b"__asan_init" in contents or b"__tsan_init" in contents:
        raise Skip("a sanitized build cannot run with limited address space")


def huge_old_file(size, byte=None):
    """An old node file of size bytes: a sparse one (all zeros), or byte repeated."""
    def setup(folder):
        limited(folder)
        with open(os.path.join(folder, "nodes.txt"), "wb") as f:
            if byte is None:
                f.truncate(size)
            else:
                f.write(byte * size)
    return setup


def new_node_file_written(result):
    """Looked at by its size first: an old file left in place may be too large to read."""
    size = os.path.getsize(os.path.join(result.folder, "nodes.txt"))
    assert size == len(NEW_FILE), f"the node file has {size} bytes: not the new one"
    assert result.file("nodes.txt") == NEW_FILE, "the node file differs"


CASES += [
    changes_case("an old node file of 100 GB, one line of zeros, under a limit of 256 MiB",
                 ["SHOWCHANGES 2"], None, *counts(5, 1), "- " + "\0" * 255,
                 f"+ {line(1)}", f"+ {line(2)}", "+ ... 3 more", platform="posix",
                 setup=huge_old_file(100 * 10**9), wrapper=["prlimit", "--as=268435456", "--"],
                 outputs={}, check=new_node_file_written),
    changes_case("an old node file of 100 MB of line feeds under a limit of 256 MiB",
                 ["SHOWCHANGES 2"], None, *counts(5, 100 * 10**6), "- ", "- ",
                 "- ... 99999998 more", f"+ {line(1)}", f"+ {line(2)}", "+ ... 3 more",
                 platform="posix", setup=huge_old_file(100 * 10**6, b"\n"),
                 wrapper=["prlimit", "--as=268435456", "--"], outputs={},
                 check=new_node_file_written),
]
