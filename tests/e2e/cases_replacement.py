"""The node file replaced whole (POSIX): its lines go to a temporary file beside it, which
is flushed and renamed over it. Whatever stops a run part way (a full disk, SIGINT, SIGTERM
or SIGHUP at any moment, too little memory, a file it may not write) leaves the old file
as it was; a run that gets to its end leaves the whole new file; neither leaves a
temporary file. Symbolic links, permission bits and the owner stay. Standard output,
/dev/null, a FIFO and a folder that takes no new file are written in place.

The node lists come through standard input (an empty list name), so that a large one is
never written to the disk."""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

import harness
from harness import Case, Skip, crlf, files_in, leaves_only, report, totals

P = "posix"
CONFIG = crlf("NODEFILE nodes.inc", "FORMAT %address% %hostname%", "NODELIST")
OLD = crlf(*(f"node 1:1/{n}@fidonet old{n}.example -" for n in range(1, 101)))


def node_list(nets, nodes_per_net):
    """Zone 2 with the given nets of nodes 1, 2, ...; and the node file lines it gives."""
    lines = ["Zone,2,Europe,Loc,Op,-Unpublished-,300,CM"]
    written = []
    for net in range(1, nets + 1):
        lines.append(f"Host,{net},Net,Loc,Op,-Unpublished-,300,CM")
        for node in range(1, nodes_per_net + 1):
            lines.append(f",{node},Sys,Loc,Op,-Unpublished-,300,IBN:h{net}-{node}.example")
            written.append(f"2:{net}/{node} h{net}-{node}.example")
    return crlf(*lines), crlf(*written), len(written)


# About 2 MiB of node file: some forty writes of the 64 KiB buffer.
BIG_LIST, BIG_NEW, BIG_COUNT = node_list(4, 25000)
SMALL_LIST, SMALL_NEW, SMALL_COUNT = node_list(1, 3)


def done(count, *more):
    return report(f'* parsing nodelist  : "" [{count}]', *totals(count, 0, 0, count), *more)


BIG_DONE = done(BIG_COUNT)
SMALL_DONE = done(SMALL_COUNT)


def refused(name="nodes.inc", count=SMALL_COUNT):
    return done(count, f'! cannot write to "{name}"')


def with_old_node_file(mode=0o644):
    def setup(folder):
        path = os.path.join(folder, "nodes.inc")
        with open(path, "wb") as f:
            f.write(OLD)
        os.chmod(path, mode)
    return setup


def both(*setups):
    def setup(folder):
        for step in setups:
            step(folder)
    return setup


# --- Signals at every moment of a large write -------------------------------------------
# strace delivers the signal as the program enters the chosen system call (the call is
# then made): the banner's write, the first, middle and last write of the temporary
# file, its flush and its rename. Which writes go to the node file's temporary file is
# learnt from a run traced beforehand.

_temporary_writes = []
_console_writes = []  # the first, the banner (a sanitizer's runtime may write before it)
# LeakSanitizer cannot run under ptrace; a sanitized build is traced without it.
UNTRACED_LEAK_CHECK = {"ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1"}


def _need_strace(folder=None):
    if shutil.which("strace") is None:
        raise Skip("no strace to deliver a signal at a chosen system call")
    probe = subprocess.run(["strace", "-o", "/dev/null", "true"], capture_output=True)
    if probe.returncode != 0:
        raise Skip("strace cannot trace here: " + probe.stderr.decode(errors="replace").strip())
    if not _temporary_writes:
        calibration = tempfile.mkdtemp(prefix="vantrope-e2e-")
        try:
            with open(os.path.join(calibration, "vantrope.cfg"), "wb") as f:
                f.write(CONFIG)
            log = os.path.join(calibration, "trace.log")
            subprocess.run(["strace", "-o", log, "-e", "trace=openat,write", harness.program],
                           cwd=calibration, input=BIG_LIST, stdout=subprocess.DEVNULL, check=True,
                           env=dict(os.environ, **UNTRACED_LEAK_CHECK))
            temporary_fd = None
            number = 0
            with open(log) as f:
                for line in f:
                    # The file the lines go to, whichever it is: named, or made without a
                    # name in its folder.
                    opened = re.match(r'openat\(.*"(nodes\.inc[^"]*|\.)", O_(WRONLY|RDWR).*\) = '
                                      r'(\d+)$', line)
                    if opened:
                        temporary_fd = opened.group(3)
                    written = re.match(r"write\((\d+),", line)
                    if written:
                        number += 1
                        if written.group(1) == temporary_fd:
                            _temporary_writes.append(number)
                        elif written.group(1) == "1" and not _console_writes:
                            _console_writes.append(number)
        finally:
            shutil.rmtree(calibration)
        if len(_temporary_writes) < 3 or not _console_writes:
            raise Skip(f"the node file took only the writes {_temporary_writes}")


MOMENTS = {
    "before the temporary file exists": lambda: f"write:when={_console_writes[0]}",
    "at the first write of the temporary file": lambda: f"write:when={_temporary_writes[0]}",
    "half way through the temporary file":
        lambda: f"write:when={_temporary_writes[len(_temporary_writes) // 2]}",
    "at the last write of the temporary file": lambda: f"write:when={_temporary_writes[-1]}",
    "at the flush": lambda: "fsync:when=1",
    "at the rename": lambda: "rename:when=1",
}


def signal_at(signal_name, moment):
    def setup(folder):
        _need_strace(folder)
        with_old_node_file()(folder)
        call, _, when = KILL_MOMENTS[moment]().partition(":")
        with open(os.path.join(folder, "inject"), "w") as f:
            f.write(f"trace={call}\n{call}:signal={signal_name}:{when}\n")
    return setup


# Runs the program under strace with the system call and injection named in ./inject.
# The shell's trap has the program start with SIGHUP ignored where IGNORE_HUP is set.
UNDER_STRACE = ["sh", "-c", 'ulimit -c 0; if [ -n "$IGNORE_HUP" ]; then trap "" HUP; fi; '
                '{ read -r trace; read -r inject; } < inject; '
                'exec strace -o /dev/null -e "$trace" -e "inject=$inject" "$0" "$@"']

SIGNALS = {"SIGINT": -2, "SIGTERM": -15, "SIGHUP": -1}
# Further signals that end a run, tried half way only.
MORE_SIGNALS = {"SIGQUIT": -3, "SIGUSR1": -10, "SIGUSR2": -12, "SIGALRM": -14}


def signal_case(signal_name, moment):
    before_anything = moment == "before the temporary file exists"
    renamed = moment == "at the rename"
    return Case(f"{signal_name} {moment} leaves the {'new' if renamed else 'old'} file whole "
                "and no temporary file",
                files={"vantrope.cfg": CONFIG}, stdin=BIG_LIST, wrapper=UNDER_STRACE,
                env=UNTRACED_LEAK_CHECK, setup=signal_at(signal_name, moment),
                status={**SIGNALS, **MORE_SIGNALS}[signal_name],
                stdout=harness.BANNER.encode() if before_anything else BIG_DONE,
                outputs={"nodes.inc": BIG_NEW if renamed else OLD},
                check=leaves_only("vantrope.cfg", "inject", "nodes.inc"), platform=P)


SIGNAL_CASES = [signal_case(signal_name, moment)
                for moment in MOMENTS for signal_name in SIGNALS] + [
    signal_case(signal_name, "half way through the temporary file")
    for signal_name in MORE_SIGNALS]


# SIGKILL cannot be caught: whatever it leaves, the next run must clear it away and write
# the whole file.
KILL_MOMENTS = dict(MOMENTS, **{"at the naming of the temporary file": lambda: "linkat:when=1"})
KILLED_THEN_RUN = ["sh", "-c", '{ read -r trace; read -r inject; } < inject; '
                   '{ strace -o /dev/null -e "$trace" -e "inject=$inject" "$0" "$@" '
                   '<list >/dev/null; } 2>/dev/null; exec "$0" "$@"']


def killed_at(moment):
    def setup(folder):
        signal_at("SIGKILL", moment)(folder)
        with open(os.path.join(folder, "list"), "wb") as f:
            f.write(BIG_LIST)
    return setup


KILL_CASES = [
    Case(f"SIGKILL {moment}, then a run: the whole new file and nothing left over",
         files={"vantrope.cfg": CONFIG}, stdin=BIG_LIST, wrapper=KILLED_THEN_RUN,
         env=UNTRACED_LEAK_CHECK, setup=killed_at(moment), stdout=BIG_DONE,
         outputs={"nodes.inc": BIG_NEW},
         check=leaves_only("vantrope.cfg", "inject", "list", "nodes.inc"), platform=P)
    for moment in KILL_MOMENTS]


# --- A full file system --------------------------------------------------------------------
def _need_namespaces(folder):
    harness.need_user_and_mount_namespaces("a small file system of the test's own")
    os.mkdir(os.path.join(folder, "fs"))
    os.mkdir(os.path.join(folder, "after"))


# Runs the program in a user and mount namespace of its own, with the node file fs/nodes.inc
# on a tmpfs mounted with $TMPFS_OPTIONS; what the tmpfs holds afterwards is copied to after/.
IN_SMALL_TMPFS = ["unshare", "-rm", "sh", "-c",
                  'mount -t tmpfs -o "$TMPFS_OPTIONS" tmpfs fs && cp old.inc fs/nodes.inc '
                  '&& { "$0" "$@"; status=$?; cp -R fs/. after/; exit $status; }']


def full_disk_case(name, options, replaced):
    return Case(name, files={"vantrope.cfg": CONFIG.replace(b"nodes.inc", b"fs/nodes.inc"),
                             "old.inc": OLD},
                stdin=BIG_LIST, env={"TMPFS_OPTIONS": options}, wrapper=IN_SMALL_TMPFS,
                setup=_need_namespaces, platform=P,
                status=0 if replaced else 3,
                stdout=BIG_DONE if replaced else refused("fs/nodes.inc", BIG_COUNT),
                outputs={"after/nodes.inc": BIG_NEW if replaced else OLD},
                check=leaves_only("vantrope.cfg", "old.inc", "after/nodes.inc"))


FULL_DISK_CASES = [
    full_disk_case("a disk that fills up during the write keeps the old file: status 3",
                   "size=256k", replaced=False),
    full_disk_case("a disk without room for one more file keeps the old file: status 3",
                   "size=4m,nr_inodes=2", replaced=False),
    full_disk_case("a disk with room for both files replaces the old one", "size=4m",
                   replaced=True),
]


# --- Files the run may not write, as another user ------------------------------------------
def as_nobody(folder_mode, node_file_mode):
    def setup(folder):
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            raise Skip("running the program as another user needs root and setpriv")
        with_old_node_file(node_file_mode)(folder)
        os.chmod(folder, folder_mode)
    return setup


AS_NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def check_mode(path, mode, owner=None):
    def check(result):
        info = os.lstat(os.path.join(result.folder, path))
        assert info.st_mode & 0o7777 == mode, f"{path} has mode {info.st_mode & 0o7777:o}"
        if owner is not None:
            owned = (info.st_uid, info.st_gid)
            assert owned == owner, f"{path} owned by {owned}"
    return check


def nobody_case(name, folder_mode, node_file_mode, replaced):
    return Case(name, files={"vantrope.cfg": CONFIG}, stdin=SMALL_LIST, wrapper=AS_NOBODY,
                setup=as_nobody(folder_mode, node_file_mode), platform=P,
                status=0 if replaced else 3, stdout=SMALL_DONE if replaced else refused(),
                outputs={"nodes.inc": SMALL_NEW if replaced else OLD},
                check=leaves_only("vantrope.cfg", "nodes.inc",
                                  also=check_mode("nodes.inc", node_file_mode, (0, 0))))


NOBODY_CASES = [
    # The folder would let a rename replace them; the files themselves say no.
    nobody_case("a read-only node file is left as it is: status 3, nothing created",
                0o777, 0o444, replaced=False),
    nobody_case("a node file the run has no right to write is left as it is: status 3",
                0o777, 0o644, replaced=False),
    nobody_case("a node file in a folder that takes no new file is written in place",
                0o555, 0o666, replaced=True),
]


# --- Permission bits and owner -------------------------------------------------------------
def with_umask(mask):
    return ["sh", "-c", f'umask {mask:o} && exec "$0" "$@"']


def chown_node_file(owner):
    def setup(folder):
        if os.geteuid() != 0:
            raise Skip("giving a file to another user needs root")
        os.chown(os.path.join(folder, "nodes.inc"), *owner)
    return setup


MODE_ROWS = [
    # name, mode of the old file (None: none there), umask, owner of the old file, mode after
    ("an old file's mode 0640 is kept", 0o640, 0o022, None, 0o640),
    ("an old file's mode 0600 is kept whatever the umask", 0o600, 0o000, None, 0o600),
    ("an old file's mode 0664 is kept whatever the umask", 0o664, 0o077, None, 0o664),
    ("an old file's owner and group are kept", 0o640, 0o022, (1234, 5678), 0o640),
    ("a new file gets 0666 less the umask 027", None, 0o027, None, 0o640),
    ("a new file gets 0666 less the umask 022", None, 0o022, None, 0o644),
]


def mode_case(name, old_mode, mask, owner, mode_after):
    setups = []
    if old_mode is not None:
        setups.append(with_old_node_file(old_mode))
    if owner is not None:
        setups.append(chown_node_file(owner))
    return Case(name, files={"vantrope.cfg": CONFIG}, stdin=SMALL_LIST, wrapper=with_umask(mask),
                setup=both(*setups), stdout=SMALL_DONE, outputs={"nodes.inc": SMALL_NEW},
                check=leaves_only("vantrope.cfg", "nodes.inc",
                                  also=check_mode("nodes.inc", mode_after, owner)),
                platform=P)


# --- Symbolic links ---------------------------------------------------------------------------
def links(*pairs, absolute=False):
    """Setup: symbolic links (link, target); an absolute target is made from a relative one
    in the case folder."""
    def setup(folder):
        for link, target in pairs:
            path = os.path.join(folder, link)
            # The folders of the link and of its target.
            os.makedirs(os.path.dirname(os.path.join(os.path.dirname(path), target)),
                        exist_ok=True)
            os.symlink(os.path.join(folder, target) if absolute else target, path)
    return setup


def links_stay(*pairs, absolute=False):
    def check(result):
        for link, target in pairs:
            path = os.path.join(result.folder, link)
            expected = os.path.join(result.folder, target) if absolute else target
            assert os.path.islink(path) and os.readlink(path) == expected, f"{link} changed"
    return check


def link_case(name, pairs, old_files, new_file, absolute=False):
    """Links made by pairs; old_files hold OLD; new_file (where the links end) must then
    hold the new lines, and nothing else may be left."""
    names = {"vantrope.cfg", new_file, *old_files, *(link for link, _ in pairs)}
    return Case(name, files={"vantrope.cfg": CONFIG, **{f: OLD for f in old_files}},
                stdin=SMALL_LIST, setup=links(*pairs, absolute=absolute), stdout=SMALL_DONE,
                outputs={new_file: SMALL_NEW},
                check=leaves_only(*names, also=links_stay(*pairs, absolute=absolute)),
                platform=P)


LINK_CASES = [
    link_case("a symbolic link stays and names the new file",
              [("nodes.inc", "real/nodes.inc")], ["real/nodes.inc"], "real/nodes.inc"),
    link_case("a chain of links is followed, each read from its own folder",
              [("nodes.inc", "sub/next.inc"), ("sub/next.inc", "../real/last.inc")],
              ["real/last.inc"], "real/last.inc"),
    link_case("an absolute link is followed", [("nodes.inc", "real/nodes.inc")],
              ["real/nodes.inc"], "real/nodes.inc", absolute=True),
    link_case("a link to a missing file makes that file", [("nodes.inc", "real/made.inc")],
              [], "real/made.inc"),
]


# --- Written in place -------------------------------------------------------------------------
def no_temporary_beside_dev_null(result):
    assert os.path.exists("/dev/null") and not os.path.isfile("/dev/null"), "/dev/null replaced"
    assert not glob.glob("/dev/null.*"), f"left in /dev: {glob.glob('/dev/null.*')}"


def read_fifo(name):
    """Setup: makes the FIFO name and reads it on a thread; the check compares what came."""
    state = {}

    def setup(folder):
        path = os.path.join(folder, name)
        os.mkfifo(path)

        def read():
            with open(path, "rb") as f:
                state["bytes"] = f.read()
        state["reader"] = threading.Thread(target=read, daemon=True)
        state["reader"].start()

        def release():
            if state["reader"].is_alive():  # the program never opened it: let the reader go
                os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
            state["reader"].join(10)
        return release

    def check(result):
        state["reader"].join(30)
        assert state.get("bytes") == SMALL_NEW, f"the FIFO gave {state.get('bytes')!r}"
        leaves_only("vantrope.cfg", name)(result)
    return setup, check


FIFO_SETUP, FIFO_CHECK = read_fifo("nodes.fifo")

IN_PLACE_CASES = [
    Case("standard output is written in place and no file is made", platform=P,
         files={"vantrope.cfg": CONFIG.replace(b"NODEFILE nodes.inc", b"NODEFILE")},
         stdin=SMALL_LIST, stdout=SMALL_DONE + SMALL_NEW, check=leaves_only("vantrope.cfg")),
    Case("/dev/null is written in place", platform=P,
         files={"vantrope.cfg": CONFIG.replace(b"nodes.inc", b"/dev/null")}, stdin=SMALL_LIST,
         stdout=SMALL_DONE, check=no_temporary_beside_dev_null),
    Case("a symbolic link to /dev/null is written in place", platform=P,
         files={"vantrope.cfg": CONFIG}, stdin=SMALL_LIST, setup=links(("nodes.inc", "/dev/null")),
         stdout=SMALL_DONE,
         check=leaves_only("vantrope.cfg", "nodes.inc",
                           also=links_stay(("nodes.inc", "/dev/null")))),
    Case("a FIFO is written in place", platform=P,
         files={"vantrope.cfg": CONFIG.replace(b"nodes.inc", b"nodes.fifo")}, stdin=SMALL_LIST,
         setup=FIFO_SETUP, stdout=SMALL_DONE, check=FIFO_CHECK),
]


# --- Two runs at once ----------------------------------------------------------------------
# The first run is stopped half way through its node file while the second runs from start
# to end: the second renames first, the first later, and its file stays.
SECOND_RUN_MEANWHILE = [sys.executable,
                        os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                     "second_run_meanwhile.py")]

def stop_first_run_half_way(folder):
    _need_strace(folder)
    with open(os.path.join(folder, "when"), "w") as f:
        f.write(str(_temporary_writes[len(_temporary_writes) // 2]))


CONCURRENT_CASE = Case(
    "two runs at once each leave a whole file: the one renamed later stays", platform=P,
    files={"a.cfg": CONFIG, "b.cfg": CONFIG.replace(b"FORMAT ", b"FORMAT b "), "nodes.inc": OLD},
    stdin=BIG_LIST, wrapper=SECOND_RUN_MEANWHILE, env=UNTRACED_LEAK_CHECK,
    setup=stop_first_run_half_way, stdout=b"",
    outputs={"a.out": BIG_DONE, "b.out": BIG_DONE, "nodes.inc": BIG_NEW},
    check=leaves_only("a.cfg", "b.cfg", "when", "a.out", "b.out", "nodes.inc"))


# --- Memory running out ----------------------------------------------------------------------
# Under every address-space limit from too little to start the program to enough for the
# run, in 32 KiB steps: the run either cannot start, or ends with "! out of memory" and
# status 4 on a line of its own after part of its report, or writes the whole new file.
# Never a crash, never a changed or partial old file. A program that cannot start shows
# nothing: the loader of a dynamically linked one ends with status 127, and an exec that
# runs out of address space once the old program is gone (a statically linked program's,
# which starts in less than 2 MiB) is ended by the kernel with SIGSEGV. Either only below
# every limit under which the program ran.
LIMITS_KIB = range(1024, 16384 + 1, 32)
MEMORY_LIST, MEMORY_NEW, MEMORY_COUNT = node_list(2, 2000)
MEMORY_DONE = done(MEMORY_COUNT)
OUT_OF_MEMORY = b"! out of memory\r\n"


def stands_on_its_own(stdout):
    """True for a part of the report, then "! out of memory" on a line of its own: after
    a line the report ends, or after a progress line it was about to complete."""
    if not stdout.endswith(OUT_OF_MEMORY):
        return False
    head = stdout[:-len(OUT_OF_MEMORY)]
    if head == b"" or MEMORY_DONE.startswith(head) and head.endswith(b"\r\n"):
        return True
    return head.endswith(b"\r\n") and MEMORY_DONE.startswith(head[:-2])


def _check_every_memory_limit(result, limits=LIMITS_KIB, arguments=()):
    with open(harness.program, "rb") as f:
        program = f.read()
        if b"__asan_init" in program or b"__tsan_init" in program:
            raise Skip("a sanitized build cannot run with limited address space")
    path = os.path.join(result.folder, "nodes.inc")
    faults = []
    outcomes = set()
    could_not_start = (127, -signal.SIGSEGV)
    for limit in limits:
        with open(path, "wb") as f:
            f.write(OLD)
        run = subprocess.run(["prlimit", f"--as={limit * 1024}", harness.program, *arguments],
                             cwd=result.folder, input=MEMORY_LIST,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        node_file = result.file("nodes.inc")
        if (run.returncode in could_not_start and run.stdout == b"" and node_file == OLD
                and outcomes <= {"could not start"}):
            outcomes.add("could not start")
        elif run.returncode == 4 and stands_on_its_own(run.stdout) and node_file == OLD:
            outcomes.add("out of memory")
        elif run.returncode == 0 and run.stdout == MEMORY_DONE and node_file == MEMORY_NEW:
            outcomes.add("written")
        else:
            faults.append(f"limit {limit} KiB: status {run.returncode}, output "
                          f"{run.stdout[-120:]!r}, node file of {len(node_file)} bytes")
        left = files_in(result.folder) - {"vantrope.cfg", "nodes.inc"}
        if left:
            faults.append(f"limit {limit} KiB left {sorted(left)}")
    assert not faults, "\n".join(faults[:10])
    assert outcomes == {"could not start", "out of memory", "written"}, f"only {outcomes}"


MEMORY_CASE = Case(
    "under any address-space limit a run ends with out of memory or writes; the old file "
    "stays", platform=P, files={"vantrope.cfg": CONFIG}, stdin=MEMORY_LIST,
    setup=with_old_node_file(),
    stdout=MEMORY_DONE, outputs={"nodes.inc": MEMORY_NEW}, check=_check_every_memory_limit,
    timeout=600)


# The same with a command line, which is read before anything else: in 8 KiB steps
# around where the program starts.
def _check_every_memory_limit_with_command_line(result):
    _check_every_memory_limit(result, range(1024, 10240 + 1, 8), ["-c", "vantrope.cfg"])


MEMORY_WITH_COMMAND_LINE_CASE = Case(
    "a command line read short of memory ends with out of memory too, never a crash",
    platform=P, files={"vantrope.cfg": CONFIG}, stdin=MEMORY_LIST, setup=with_old_node_file(),
    stdout=MEMORY_DONE, outputs={"nodes.inc": MEMORY_NEW},
    check=_check_every_memory_limit_with_command_line, timeout=600)


CASES = (SIGNAL_CASES + KILL_CASES + [
    Case("SIGHUP half way through is ignored where the run was started to ignore it",
         files={"vantrope.cfg": CONFIG}, stdin=BIG_LIST, wrapper=UNDER_STRACE,
         env={"IGNORE_HUP": "1", **UNTRACED_LEAK_CHECK},
         setup=signal_at("SIGHUP", "half way through the temporary file"),
         stdout=BIG_DONE, outputs={"nodes.inc": BIG_NEW},
         check=leaves_only("vantrope.cfg", "inject", "nodes.inc"), platform=P),
] + FULL_DISK_CASES + NOBODY_CASES + [mode_case(*row) for row in MODE_ROWS] + LINK_CASES
         + IN_PLACE_CASES + [CONCURRENT_CASE, MEMORY_CASE, MEMORY_WITH_COMMAND_LINE_CASE])
