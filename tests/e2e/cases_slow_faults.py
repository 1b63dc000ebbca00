"""Faults that take a large input, generated while the program reads it from standard
input (an empty list name with NODELISTPATH unset): a 1 GiB list read in flat memory, the
node registry filled to its capacity of 4,194,304 entries and one past it, memory
running out, and a list of 1,000,000 nodes read within a limited address space."""

import os
import subprocess
import sys

import harness
from harness import Case, Skip, crlf, report, totals

STREAM_INTO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stream_into.py")
CAPACITY = 4194304
# Peak resident memory allowed while a 1 GiB list streams through: the list must never be
# held, whatever its size.
MOST_MEMORY_KIB = 64 * 1024

CONFIG = crlf("NODEFILE out.txt", "FORMAT %address% %hostname%", "NODELIST")


def stream(generator):
    return [sys.executable, STREAM_INTO, generator, "--rss-file", "peak_rss_kib", "--"]


def _sanitized():
    with open(harness.program, "rb") as f:
        contents = f.read()
    return b"__asan_init" in contents or b"__tsan_init" in contents


def _check_flat_memory(result):
    with open(os.path.join(result.folder, "peak_rss_kib")) as f:
        peak = int(f.read())
    # A sanitizer keeps shadow memory and state of its own for every thread, and the list
    # is parsed on every core: twice the bound there, still far below the list's size.
    most = MOST_MEMORY_KIB * (2 if _sanitized() else 1)
    assert peak < most, f"peak resident memory {peak} KiB"


def _check_full_registry(result):
    with open(os.path.join(result.folder, "out.txt"), "rb") as f:
        node_file = f.read()
    lines = node_file.split(b"\r\n")
    assert lines[-1] == b"" and len(lines) == CAPACITY + 1, f"{len(lines) - 1} lines"
    # The first offer of 1:1/0 is kept, the later one dropped.
    assert lines[0] == b"1:1/0 h.example", lines[0]
    assert lines[65536] == b"1:2/0 h.example", lines[65536]
    assert lines[-2] == b"1:64/65535 h.example", lines[-2]


# Runs the program with 64 MiB of address space, too little for four million nodes. A
# sanitized build cannot run under such a limit at all; it leaves a mark and is skipped.
SHORT_OF_MEMORY = ["sh", "-c", 'if grep -q -a -e __asan_init -e __tsan_init "$0"; then '
                   ': >sanitized; exit 0; fi; '
                   'ulimit -v 65536 && exec "$0" "$@"']


def _check_out_of_memory(result):
    if os.path.exists(os.path.join(result.folder, "sanitized")):
        raise Skip("a sanitized build cannot run with limited address space")
    expected = report('* parsing nodelist  : ""', "! out of memory")
    assert result.stdout == expected, result.stdout
    assert result.status == 4, f"exit status {result.status}"
    assert not os.path.exists(os.path.join(result.folder, "out.txt")), "out.txt was written"


# A list of 1,000,000 nodes in 20 nets, read from a file (on every thread).
MILLION_NETS, MILLION_PER_NET = 20, 50000
MILLION_CONFIG = crlf("NODEFILE out.txt", "FORMAT %address% %hostname%",
                      "NODELIST million.lst fidonet 2")


def write_million_list(folder):
    if _sanitized():
        raise Skip("a sanitized build cannot run with limited address space")
    with open(os.path.join(folder, "million.lst"), "wb") as f:
        f.write(b"Zone,2,Europe,Loc,Op,-Unpublished-,300,CM\r\n")
        for net in range(1, MILLION_NETS + 1):
            f.write("".join([f"Host,{net},Net,Loc,Op,-Unpublished-,300,CM\r\n"] + [
                f",{node},Sys,Loc,Op,-Unpublished-,300,IBN:h{net}-{node}.example\r\n"
                for node in range(1, MILLION_PER_NET + 1)]).encode())


def _check_within_address_space(result):
    """The run without a limit wrote out.txt; runs on 16 and on 64 threads under 512 MiB of
    address space must end the same way with the same node file."""
    expected = result.file("out.txt")
    for threads in ("16", "64"):
        os.remove(os.path.join(result.folder, "out.txt"))
        run = subprocess.run(["prlimit", f"--as={512 << 20}", harness.program],
                             cwd=result.folder, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             env=dict(os.environ, VANTROPE_THREADS=threads), timeout=300)
        assert run.returncode == 0, f"{threads} threads: status {run.returncode}, {run.stdout[-80:]!r}"
        assert run.stdout == result.stdout, f"{threads} threads: {run.stdout[-200:]!r}"
        assert result.file("out.txt") == expected, f"{threads} threads: another node file"


MILLION = MILLION_NETS * MILLION_PER_NET

CASES = [
    Case("a 1 GiB list through standard input is read to its end in flat memory",
         files={"vantrope.cfg": CONFIG}, wrapper=stream("nodelist-gigabyte"),
         stdout=report('* parsing nodelist  : "" [3]', *totals(3, 0, 0, 3)),
         outputs={"out.txt": crlf("0:0/0 n0.example", "0:0/511 n511.example",
                                  "0:0/1023 n1023.example")},
         check=_check_flat_memory, timeout=900),
    Case("one distinct node past the registry's capacity ends the run with too many nodes",
         files={"vantrope.cfg": CONFIG}, wrapper=stream(f"ascending-nodes:{CAPACITY + 1}"),
         stdout=report('* parsing nodelist  : ""', "! too many nodes"), status=4,
         absent=["out.txt"], timeout=1200),
    Case("parsed on four threads, the offer past the capacity still ends the run inside its "
         "progress line",
         files={"vantrope.cfg": CONFIG}, wrapper=stream(f"ascending-nodes:{CAPACITY + 1}"),
         env={"VANTROPE_THREADS": "4"},
         stdout=report('* parsing nodelist  : ""', "! too many nodes"), status=4,
         absent=["out.txt"], timeout=1200),
    Case("the registry holds exactly its capacity, and a duplicate at the limit is dropped",
         files={"vantrope.cfg": CONFIG}, wrapper=stream(f"ascending-nodes-and-first:{CAPACITY}"),
         stdout=report(f'* parsing nodelist  : "" [{CAPACITY + 1}]',
                       *totals(CAPACITY + 1, 0, 1, CAPACITY)),
         check=_check_full_registry, timeout=1200),
    Case("a 1,000,000-node list under 512 MiB of address space is read on fewer threads: "
         "status 0 and the same node file", platform="posix",
         files={"vantrope.cfg": MILLION_CONFIG}, setup=write_million_list,
         stdout=report(f'* parsing nodelist  : "million.lst" [{MILLION}]',
                       *totals(MILLION, 0, 0, MILLION)),
         check=_check_within_address_space, timeout=600),
    Case("running out of memory ends the run with out of memory and status 4",
         files={"vantrope.cfg": CONFIG},
         wrapper=stream("ascending-nodes:4000000") + SHORT_OF_MEMORY,
         status=None, check=_check_out_of_memory, timeout=1200, platform="posix"),
]
