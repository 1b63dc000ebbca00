"""Windows only: the backslash in NODELISTPATH, the directory search of the system (letter
case, DOS timestamps in two-second steps, hidden and read-only files), files that another
program holds open, the node file replaced whole, standard output in binary mode, and the
usage line's path.

Ties between equally new files go to the entry the search returns later; these cases
count on the search returning names in ascending order, as NTFS and Wine do.
"""

import os
import shutil
import subprocess
import tempfile
import threading

import harness
from harness import NO_LIST_READ, Case, Skip, crlf, leaves_only, report, totals

W = "windows"
UTC = {"TZ": "UTC"}
# 2020-06-15 12:00:00 UTC: an even second, so T and T + 1 share a two-second step.
T = 1_592_222_400


def nodelist(node: int) -> str:
    """A nodelist with one node, 2:2/node, whose host names the node: f<node>.example."""
    return ("Zone,2,Zone_2,Here,Sysop,-Unpublished-,300\r\n"
            f",{node},Sys,Here,Sysop,-Unpublished-,300,IBN:f{node}.example\r\n")


def config(*lines: str) -> str:
    return "".join(line + "\n" for line in
                   ["NODEFILE out.txt", "FORMAT %address% %domain% %hostname%", *lines])


def read_one(path: str, node: int) -> dict:
    """What a run that reads the one node of the list at path shows and writes."""
    return dict(stdout=report(f'* parsing nodelist  : "{path}" [1]', *totals(1, 0, 0, 1)),
                outputs={"out.txt": crlf(f"2:2/{node} fidonet f{node}.example")})


def newest(name: str, mtimes: dict, chosen: str, node: int, pattern="nodelist.*",
           setup=None) -> Case:
    """Files lists/<file> with the given times (nodes 1, 2, ... in name order); the run
    must read the list named chosen, whose node is node."""
    files = {"vantrope.cfg": config("NODELISTPATH lists", f"NODELIST {pattern} fidonet 2")}
    for number, file in enumerate(sorted(mtimes), start=1):
        files["lists/" + file] = nodelist(number)
    return Case(name, files=files, mtimes={"lists/" + f: t for f, t in mtimes.items()},
                setup=setup, env=UTC, platform=W, **read_one("lists\\" + chosen, node))


# The drive of the case folders: "Z:" maps the Unix root under Wine.
DRIVE = os.path.splitdrive(tempfile.gettempdir())[0] if os.name == "nt" else "Z:"


def make_read_only(*parts: str):
    def setup(folder: str) -> None:
        os.chmod(os.path.join(folder, *parts), 0o444)
    return setup


def hold_open(name: str, *mode: str, seconds=None):
    """Setup that has another program open the file for writing (with mode "read": for
    reading), sharing it with readers and writers alike, for as long as the case runs (or
    for that many seconds)."""
    def setup(folder: str):
        helper = os.environ.get("VANTROPE_HOLD_OPEN")
        if not helper:
            raise Skip("VANTROPE_HOLD_OPEN names no helper program")
        process = subprocess.Popen(harness.emulator + [helper, name, *mode], cwd=folder,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if process.stdout.readline().strip() != b"holding":
            process.kill()
            process.wait()
            raise AssertionError(f"the helper could not open {name}")

        def release() -> None:
            if not process.stdin.closed:
                process.stdin.close()
            process.wait(timeout=30)
        if seconds is not None:
            threading.Timer(seconds, process.stdin.close).start()
        return release
    return setup


def attributes(folder: str, name: str) -> str:
    """The attribute letters that the system's attrib command shows for the file (a name
    in the folder, without a path: a Unix path would read as switches)."""
    shown = subprocess.run(harness.emulator + ["attrib", name], cwd=folder,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=60,
                           check=True).stdout.splitlines()
    assert len(shown) == 1 and shown[0].endswith(b"\\" + name.encode()), shown
    return shown[0][:-len(name)].split(b":")[0][:-1].decode("ascii", "replace").replace(" ", "")


def make_hidden(name: str):
    def setup(folder: str) -> None:
        subprocess.run(harness.emulator + ["attrib", "+h", name], cwd=folder, timeout=60,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
        assert "H" in attributes(folder, name), "attrib +h did not hide it"
    return setup


def check_hidden(name: str):
    def check(result: harness.Result) -> None:
        shown = attributes(result.folder, name)
        assert "H" in shown, f"{name} has attributes {shown!r}, no longer hidden"
    return check


# The temporary file of a run killed half way: no Windows process has an odd number.
DEAD_RUN = "out.txt.999999-0.tmp"


def check_usage_path(result: harness.Result) -> None:
    head = crlf(harness.BANNER, "") + b"usage: "
    tail = b"\\" + os.path.basename(harness.program).encode() + b" [-c config]\r\n"
    assert result.stdout.startswith(head) and result.stdout.endswith(tail), result.stdout
    path = result.stdout[len(head):-len(tail)]
    assert path[1:3] == b":\\" and b"/" not in path, path


# "é" in a folder name: 0xE9 in the ANSI code page 1252, 0x82 in the OEM code page 437.
ACCENTED_FOLDER = "caf\u00e9"


def copy_program(folder: str) -> None:
    if not harness.emulator:
        raise Skip("the code pages are set through Wine's locale")
    os.makedirs(os.path.join(folder, ACCENTED_FOLDER))
    shutil.copy(harness.program, os.path.join(folder, ACCENTED_FOLDER, "vantrope.exe"))


def check_converted_usage_path(result: harness.Result) -> None:
    # Wine takes its code pages from the locale: 1252 and 437 for C.UTF-8, which also has
    # it read Unix file names as UTF-8. Standard output is a pipe, so no console is
    # attached and the OEM code page applies.
    copy = os.path.join(result.folder, ACCENTED_FOLDER, "vantrope.exe")
    completed = subprocess.run(harness.emulator + [copy, "-?"], cwd=result.folder,
                               env=dict(os.environ, LC_ALL="C.UTF-8"),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=60)
    assert completed.returncode == 1, completed.returncode
    expected_end = b"\\caf\x82\\vantrope.exe [-c config]\r\n"
    assert completed.stdout.endswith(expected_end), completed.stdout


CASES = [
    # NODELISTPATH gets a backslash unless it ends in one; the path joins it as it is.
    Case("NODELISTPATH gets a backslash", platform=W,
         files={"vantrope.cfg": config("NODELISTPATH lists", "NODELIST nodelist.002 fidonet 2"),
                "lists/nodelist.002": nodelist(100)},
         **read_one("lists\\nodelist.002", 100)),
    Case("NODELISTPATH ending in a backslash keeps its one backslash", platform=W,
         files={"vantrope.cfg": config("NODELISTPATH lists\\", "NODELIST nodelist.* fidonet 2"),
                "lists/nodelist.002": nodelist(100)},
         **read_one("lists\\nodelist.002", 100)),
    Case("NODELISTPATH ending in a slash gets a backslash after it", platform=W,
         files={"vantrope.cfg": config("NODELISTPATH lists/", "NODELIST nodelist.* fidonet 2"),
                "lists/nodelist.002": nodelist(100)},
         **read_one("lists/\\nodelist.002", 100)),
    Case("an empty NODELISTPATH is a lone backslash: the root folder", platform=W,
         files={"vantrope.cfg": config("NODELISTPATH", "NODELIST vantrope-none.002 fidonet 2")},
         stdout=report('? cannot open nodelist: "\\vantrope-none.002"', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5, absent=["out.txt"]),
    Case("a pattern's directory part with backslashes is kept in the path", platform=W,
         files={"vantrope.cfg": config("NODELISTPATH fido", "NODELIST lists\\nodelist.* fidonet 2"),
                "fido/lists/nodelist.002": nodelist(100)},
         **read_one("fido\\lists\\nodelist.002", 100)),
    Case("a pattern's directory part with slashes is kept in the path", platform=W,
         files={"vantrope.cfg": config("NODELISTPATH fido", "NODELIST lists/nodelist.* fidonet 2"),
                "fido/lists/nodelist.002": nodelist(100)},
         **read_one("fido\\lists/nodelist.002", 100)),
    Case("a drive letter alone is a pattern's directory part", platform=W,
         files={"vantrope.cfg": config(f"NODELIST {DRIVE}nodelist.* fidonet 2"),
                "nodelist.002": nodelist(100)},
         **read_one(f"{DRIVE}nodelist.002", 100)),

    # Letter case: the file system's own rule, for patterns and fixed names alike.
    Case("a pattern matches names in another letter case; the path has the name found",
         platform=W,
         files={"vantrope.cfg": config("NODELISTPATH lists", "NODELIST NodeList.3?? fidonet 2"),
                "lists/NODELIST.365": nodelist(100)},
         **read_one("lists\\NODELIST.365", 100)),
    Case("a fixed name opens a file named in another letter case", platform=W,
         files={"vantrope.cfg": config("NODELISTPATH lists", "NODELIST NODELIST.002 fidonet 2"),
                "lists/nodelist.002": nodelist(100)},
         **read_one("lists\\NODELIST.002", 100)),


    # DOS timestamps: two-second steps, ties to the entry returned later, years after 2107.
    newest("a file two seconds newer wins",
           {"nodelist.001": T + 2, "nodelist.002": T}, "nodelist.001", 1),
    newest("a file one second newer in the same two-second step ties and loses to the later",
           {"nodelist.001": T + 1, "nodelist.002": T}, "nodelist.002", 2),
    newest("a file dated after 2107 counts as the end of 2107",
           {"nodelist.001": 5_681_491_200, "nodelist.002": 4_102_444_800},  # 2150, 2100
           "nodelist.001", 1),
    newest("files dated after 2107 tie",
           {"nodelist.001": 5_681_491_200, "nodelist.002": 4_354_819_200},  # 2150, 2108
           "nodelist.002", 2),
    # Wine shows names that begin with "." as hidden files.
    newest("hidden and read-only files take part",
           {".nodelist.001": T + 2, "nodelist.002": T}, ".nodelist.001", 1, pattern="*nodelist.*",
           setup=make_read_only("lists", ".nodelist.001")),

    # Files are opened sharing reads only: one that another program writes is refused.
    Case("a list that another program holds open for writing cannot be opened", platform=W,
         files={"vantrope.cfg": config("NODELISTPATH lists", "NODELIST nodelist.* fidonet 2"),
                "lists/nodelist.002": nodelist(100)},
         setup=hold_open("lists\\nodelist.002"),
         stdout=report('? cannot open nodelist: "lists\\nodelist.002"', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5, absent=["out.txt"]),
    Case("a node file that another program holds open for writing cannot be written",
         platform=W, status=3,
         files={"vantrope.cfg": config("NODELISTPATH lists", "NODELIST nodelist.002 fidonet 2"),
                "lists/nodelist.002": nodelist(100), "out.txt": "old\r\n"},
         setup=hold_open("out.txt"),
         stdout=report('* parsing nodelist  : "lists\\nodelist.002" [1]', *totals(1, 0, 0, 1),
                       '! cannot write to "out.txt"'),
         outputs={"out.txt": b"old\r\n"},
         check=leaves_only("vantrope.cfg", "lists/nodelist.002", "out.txt")),

    # The node file is replaced whole: written beside it, then moved over it.
    Case("an existing node file is replaced whole and no temporary file is left", platform=W,
         files={"vantrope.cfg": config("NODELIST nodelist.002 fidonet 2"),
                "nodelist.002": nodelist(100), "out.txt": "old\r\n" * 1000},
         **read_one("nodelist.002", 100),
         check=leaves_only("vantrope.cfg", "nodelist.002", "out.txt")),
    Case("a symbolic link to the node file stays and names the new file", platform=W,
         files={"vantrope.cfg": config("NODELIST nodelist.002 fidonet 2"),
                "nodelist.002": nodelist(100), "real/out.txt": "old\r\n"},
         setup=lambda folder: os.symlink("real/out.txt", os.path.join(folder, "out.txt")),
         stdout=read_one("nodelist.002", 100)["stdout"],
         outputs={"real/out.txt": crlf("2:2/100 fidonet f100.example")},
         check=leaves_only("vantrope.cfg", "nodelist.002", "out.txt", "real/out.txt")),
    # The old node file is read for MAXSHRINK once another program lets go of it, never
    # counted as empty meanwhile.
    Case("MAXSHRINK counts the lines of a node file that another program holds for a second",
         platform=W, status=5,
         files={"vantrope.cfg": config("NODELIST nodelist.002 fidonet 2", "MAXSHRINK 10"),
                "nodelist.002": nodelist(100), "out.txt": "old\r\n" * 1000},
         setup=hold_open("out.txt", seconds=1),
         stdout=report('* parsing nodelist  : "nodelist.002" [1]', *totals(1, 0, 0, 1),
                       '! node file kept: "out.txt": 1 lines would replace 1000'),
         outputs={"out.txt": b"old\r\n" * 1000},
         check=leaves_only("vantrope.cfg", "nodelist.002", "out.txt")),
    # What runs that were killed left beside the node file goes; other files stay.
    Case("a temporary file of a run that was killed is removed by the next run", platform=W,
         files={"vantrope.cfg": config("NODELIST nodelist.002 fidonet 2"),
                "nodelist.002": nodelist(100), "out.txt": "old\r\n", DEAD_RUN: "old\r\n" * 100,
                "other.txt.999999-0.tmp": "", "out.txt.999999.tmp": ""},
         **read_one("nodelist.002", 100),
         check=leaves_only("vantrope.cfg", "nodelist.002", "out.txt", "other.txt.999999-0.tmp",
                           "out.txt.999999.tmp")),
    # The new node file is what the old one was to every reader: still hidden.
    Case("a hidden node file stays hidden", platform=W,
         files={"vantrope.cfg": config("NODELIST nodelist.002 fidonet 2"),
                "nodelist.002": nodelist(100), "out.txt": "old\r\n"},
         setup=make_hidden("out.txt"), **read_one("nodelist.002", 100),
         check=leaves_only("vantrope.cfg", "nodelist.002", "out.txt", also=check_hidden("out.txt"))),
    # A mailer reading the node file does not let it be replaced meanwhile.
    Case("a node file that another program holds open for reading is left as it is",
         platform=W, status=3,
         files={"vantrope.cfg": config("NODELIST nodelist.002 fidonet 2"),
                "nodelist.002": nodelist(100), "out.txt": "old\r\n"},
         setup=hold_open("out.txt", "read"),
         stdout=report('* parsing nodelist  : "nodelist.002" [1]', *totals(1, 0, 0, 1),
                       '! cannot write to "out.txt"'),
         outputs={"out.txt": b"old\r\n"},
         check=leaves_only("vantrope.cfg", "nodelist.002", "out.txt")),
    Case("a configuration file that another program holds open for writing cannot be read",
         platform=W, status=2, files={"vantrope.cfg": config()}, setup=hold_open("vantrope.cfg"),
         stdout=report('! cannot open configuration file: "vantrope.cfg"')),

    # Standard output is binary: every line, node file lines included, ends in one CR LF.
    Case("node file lines on standard output end in one CR LF", platform=W,
         files={"vantrope.cfg": "NODEFILE\nFORMAT %address% %hostname%\n"
                                "NODELIST nodelist.002 fidonet 2\n",
                "nodelist.002": nodelist(100)},
         stdout=report('* parsing nodelist  : "nodelist.002" [1]', *totals(1, 0, 0, 1))
         + b"2:2/100 f100.example\r\n"),

    # The usage line names the program by its Windows path.
    Case("the usage line shows the program's Windows path", platform=W, args=["-?"],
         status=1, check=check_usage_path),
    Case("the usage line's path is in the OEM code page without a console", platform=W,
         args=["-?"], status=1, setup=copy_program, check=check_converted_usage_path),
]
