"""Windows only: the node file replaced in folders whose names lie outside the ANSI code
page (the replacement works on the names the file system holds, never on "?" or a
look-alike); several runs at once replacing the same node file, each of which must
succeed and leave one run's whole file; and a hard-linked node file, which a rename would
split from its other names, written in place. (The file standard output was sent to is
told by its file id, but Wine gives a redirected standard output no volume serial number,
so that case is tested on Linux only.)

Wine takes its code pages from the locale: 1252 for C.UTF-8, which also has it read Unix
file names as UTF-8."""

import os
import sys

from harness import Case, crlf, leaves_only, report, totals

W = "windows"
LOCALE = {"LC_ALL": "C.UTF-8"}
CYRILLIC = "\u0414\u043c\u0438\u0442\u0440\u0438\u0439"  # "Dmitriy", no letter in 1252
POLISH = "Micha\u0142"  # "l" with stroke: 1252 has no such letter and maps it to "l"
LOOK_ALIKE = "Michal"

LIST = "".join(["Zone,2,Zone_2,Here,Sysop,-Unpublished-,300\r\n"] +
               [f",{n},Sys,Here,Sysop,-Unpublished-,300,IBN:f{n}.example\r\n"
                for n in range(1, 4)])
CONFIG = "NODEFILE nodes.inc\nFORMAT %address% %hostname%\nNODELIST nodelist fidonet 2\n"
OLD = crlf("old")
NEW = crlf(*(f"2:2/{n} f{n}.example" for n in range(1, 4)))
DONE = report('* parsing nodelist  : "nodelist" [3]', *totals(3, 0, 0, 3))

# The program runs in the folder named by $RUN_IN.
IN_FOLDER = ["sh", "-c", 'cd "$RUN_IN" && exec "$0" "$@"']


def in_folder(folder, *more):
    files = {f"{folder}/vantrope.cfg": CONFIG, f"{folder}/nodelist": LIST,
             f"{folder}/nodes.inc": OLD}
    for other in more:
        files[f"{other}/nodes.inc"] = OLD
    return files


# --- Several runs at once ----------------------------------------------------------------
COUNT = 20000
BIG_LIST = "".join(["Zone,2,Zone_2,Here,Sysop,-Unpublished-,300\r\n"] +
                   [f",{n},Sys,Here,Sysop,-Unpublished-,300,IBN:f{n}.example\r\n"
                    for n in range(1, COUNT + 1)])

# Starts the program (its command after the count) that many times at once, run i with
# run<i>.cfg and its report in run<i>.out; the statuses go to statuses, one a line.
AT_ONCE = [sys.executable, "-c", """
import subprocess, sys
count, command = int(sys.argv[1]), sys.argv[2:]
runs = [subprocess.Popen(command + ["-c", f"run{i}.cfg"], stdin=subprocess.DEVNULL,
                         stdout=open(f"run{i}.out", "wb")) for i in range(count)]
with open("statuses", "w") as f:
    f.write("".join(f"{run.wait()}\\n" for run in runs))
"""]


def run_config(i):
    return f"NODEFILE nodes.inc\nFORMAT {i} %address% %hostname%\nNODELIST nodelist fidonet 2\n"


def run_lines(i):
    return crlf(*(f"{i} 2:2/{n} f{n}.example" for n in range(1, COUNT + 1)))


def check_runs_at_once(count):
    done = report('* parsing nodelist  : "nodelist" [20000]', *totals(COUNT, 0, 0, COUNT))

    def check(result):
        statuses = result.file("statuses").split()
        assert statuses == [b"0"] * count, f"statuses {statuses}"
        for i in range(count):
            assert result.file(f"run{i}.out") == done, result.file(f"run{i}.out")[-200:]
        node_file = result.file("nodes.inc")
        assert node_file in [run_lines(i) for i in range(count)], "not one run's whole file"
        leaves_only("nodelist", "nodes.inc", "statuses",
                    *(f"run{i}.cfg" for i in range(count)),
                    *(f"run{i}.out" for i in range(count)))(result)
    return check


def at_once(count):
    files = {"nodelist": BIG_LIST, "nodes.inc": OLD}
    files.update({f"run{i}.cfg": run_config(i) for i in range(count)})
    return Case(f"{count} runs at once each succeed, and the node file is one run's whole file",
                platform=W, files=files, wrapper=AT_ONCE + [str(count)], stdout=b"",
                check=check_runs_at_once(count), timeout=300)


def hard_link(folder):
    os.link(os.path.join(folder, "nodes.inc"), os.path.join(folder, "other.inc"))


IN_PLACE_FILES = {"vantrope.cfg": CONFIG, "nodelist": LIST, "nodes.inc": OLD}

CASES = [
    Case("every name of a hard-linked node file gets the new lines", platform=W,
         files=IN_PLACE_FILES, setup=hard_link, stdout=DONE,
         outputs={"nodes.inc": NEW, "other.inc": NEW},
         check=leaves_only(*IN_PLACE_FILES, "other.inc")),
    Case("a node file in a folder named outside the code page is replaced", platform=W,
         files=in_folder(CYRILLIC), env={"RUN_IN": CYRILLIC, **LOCALE}, wrapper=IN_FOLDER,
         stdout=DONE, outputs={f"{CYRILLIC}/nodes.inc": NEW},
         check=leaves_only(*in_folder(CYRILLIC))),
    Case("a folder named outside the code page never stands for its look-alike", platform=W,
         files=in_folder(POLISH, LOOK_ALIKE), env={"RUN_IN": POLISH, **LOCALE},
         wrapper=IN_FOLDER, stdout=DONE,
         outputs={f"{POLISH}/nodes.inc": NEW, f"{LOOK_ALIKE}/nodes.inc": OLD},
         check=leaves_only(*in_folder(POLISH, LOOK_ALIKE))),
    at_once(2),
    at_once(5),
]
