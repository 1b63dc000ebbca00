"""The node file keeps every reader it had (POSIX, as root with helper users made of bare
numbers): a rename takes its place only when the new file has the old one's owner, group,
bits, ACL and extended attributes and no other name; otherwise it is written in place. A
file standard output writes to gets the report and then the node lines; a bind-mounted
file is written through its mount; a file-size limit is a write failure; leftovers of
killed runs go; two runs writing one file in place at once take turns.

The lists come through standard input (an empty list name)."""

import fcntl
import os
import shutil
import stat
import subprocess
import sys

import harness
from harness import Case, Skip, crlf, leaves_only, report, totals

P = "posix"
CONFIG = crlf("NODEFILE nodes.inc", "FORMAT %address% %hostname%", "NODELIST")
OLD = crlf(*(f"node 1:1/{n}@fidonet old{n}.example -" for n in range(1, 101)))
LIST = crlf("Zone,2,Europe,Loc,Op,-Unpublished-,300,CM",
            *(f",{n},Sys,Loc,Op,-Unpublished-,300,IBN:h{n}.example" for n in range(1, 4)))
NEW = crlf(*(f"2:2/{n} h{n}.example" for n in range(1, 4)))
DONE = report('* parsing nodelist  : "" [3]', *totals(3, 0, 0, 3))

RUN_USER = 4321     # the user the run is made as, where it is not root
MAILER_USER = 4322  # the mailer's user, who reads the node file
MAILER_GROUP = 4400


def need_root():
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        raise Skip("other users need root and setpriv")


def as_user(uid, gid, *groups):
    extra = ["--groups=" + ",".join(map(str, groups))] if groups else ["--clear-groups"]
    return ["setpriv", f"--reuid={uid}", f"--regid={gid}", *extra]


def can_read(folder, name, uid, gid):
    """True when the user uid (group gid) can read the file."""
    run = subprocess.run(as_user(uid, gid) + ["cat", os.path.join(folder, name)],
                         capture_output=True)
    return run.returncode == 0


def old_node_file(mode=0o644, owner=None, name="nodes.inc"):
    def setup(folder):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(OLD)
        os.chmod(path, mode)
        if owner is not None:
            os.chown(path, *owner)
    return setup


def steps(*setups):
    """The setups one after the other; what they leave to be released, released at the end."""
    def setup(folder):
        releases = [release for release in (step(folder) for step in setups) if release]
        if releases:
            return lambda: [release() for release in releases]
        return None
    return setup


def acl_of(path):
    run = subprocess.run(["getfacl", "-cpn", "--skip-base", path], capture_output=True,
                         check=True)
    return run.stdout.decode()


def setfacl(*words):
    def setup(folder):
        need_root()
        if shutil.which("setfacl") is None:
            raise Skip("no setfacl (Debian package acl)")
        run = subprocess.run(["setfacl", *words[:-1], os.path.join(folder, words[-1])],
                             capture_output=True)
        if run.returncode != 0:
            raise Skip("no ACLs here: " + run.stderr.decode(errors="replace").strip())
    return setup


# The node file's inode before each run, by case folder: a file written in place keeps it.
_inodes = {}


def note_inode(folder):
    _inodes[folder] = os.stat(os.path.join(folder, "nodes.inc")).st_ino


def written_in_place(result):
    inode = os.stat(os.path.join(result.folder, "nodes.inc")).st_ino
    assert inode == _inodes.pop(result.folder, None), "replaced by a rename"


def root_only(folder):
    need_root()


# --- Owner, group and ACL ------------------------------------------------------------------
def check_acl_kept(result):
    path = os.path.join(result.folder, "nodes.inc")
    acl = acl_of(path)
    assert f"user:{MAILER_USER}:r--" in acl and "mask::r--" in acl, acl
    assert stat.S_IMODE(os.stat(path).st_mode) == 0o640, oct(os.stat(path).st_mode)
    assert can_read(result.folder, "nodes.inc", MAILER_USER, MAILER_USER), "the mailer cannot read"
    leaves_only("vantrope.cfg", "nodes.inc")(result)


def check_no_acl(result):
    path = os.path.join(result.folder, "nodes.inc")
    assert acl_of(path) == "", acl_of(path)
    assert stat.S_IMODE(os.stat(path).st_mode) == 0o600, oct(os.stat(path).st_mode)
    assert not can_read(result.folder, "nodes.inc", MAILER_USER, MAILER_USER), "others read it"


def check_owned(owner, mode, reader):
    def check(result):
        info = os.stat(os.path.join(result.folder, "nodes.inc"))
        assert (info.st_uid, info.st_gid) == owner, f"owned by {(info.st_uid, info.st_gid)}"
        assert stat.S_IMODE(info.st_mode) == mode, oct(info.st_mode)
        assert can_read(result.folder, "nodes.inc", *reader), f"{reader} cannot read"
        written_in_place(result)
        leaves_only("vantrope.cfg", "nodes.inc")(result)
    return check


def give_folder_to(uid, mode):
    def setup(folder):
        need_root()
        os.chown(folder, uid, uid)
        os.chmod(folder, mode)
    return setup


OWNER_CASES = [
    Case("an ACL entry for the mailer's user is kept, and the mailer still reads the file",
         platform=P, files={"vantrope.cfg": CONFIG}, stdin=LIST,
         setup=steps(old_node_file(0o640), setfacl("-m", f"u:{MAILER_USER}:r", "nodes.inc"),
                     give_folder_to(0, 0o755)),
         stdout=DONE, outputs={"nodes.inc": NEW}, check=check_acl_kept),
    Case("a folder's default ACL does not give the new file an ACL the old one lacked",
         platform=P, files={"vantrope.cfg": CONFIG}, stdin=LIST,
         setup=steps(old_node_file(0o600), setfacl("-d", "-m", f"u:{MAILER_USER}:rw", "."),
                     give_folder_to(0, 0o755)),
         stdout=DONE, outputs={"nodes.inc": NEW}, check=check_no_acl),
    # The run's user owns the file but is not in its group: the group could not be given
    # to a new file, so the file itself is written.
    Case("a group the run may not give is kept: the file is written in place", platform=P,
         files={"vantrope.cfg": CONFIG}, stdin=LIST, wrapper=as_user(RUN_USER, RUN_USER),
         setup=steps(root_only,
                     old_node_file(0o640, (RUN_USER, MAILER_GROUP)),
                     give_folder_to(RUN_USER, 0o755), note_inode),
         stdout=DONE, outputs={"nodes.inc": NEW},
         check=check_owned((RUN_USER, MAILER_GROUP), 0o640, (MAILER_USER, MAILER_GROUP))),
    # Anyone may make files in a sticky folder, but only a file's owner may replace it.
    Case("another user's node file in a sticky folder is written in place", platform=P,
         files={"vantrope.cfg": CONFIG}, stdin=LIST, wrapper=as_user(RUN_USER, RUN_USER),
         setup=steps(root_only, old_node_file(0o666, (MAILER_USER, MAILER_GROUP)),
                     give_folder_to(0, 0o1777), note_inode),
         stdout=DONE, outputs={"nodes.inc": NEW},
         check=check_owned((MAILER_USER, MAILER_GROUP), 0o666, (MAILER_USER, MAILER_GROUP))),
]


# --- Extended attributes -------------------------------------------------------------------
def set_attributes(attributes):
    def setup(folder):
        path = os.path.join(folder, "nodes.inc")
        for name, value in attributes.items():
            try:
                os.setxattr(path, name, value)
            except OSError as error:
                raise Skip(f"no attribute {name} here: {error}")
    return setup


def check_attributes(attributes):
    def check(result):
        path = os.path.join(result.folder, "nodes.inc")
        for name, value in attributes.items():
            try:
                kept = os.getxattr(path, name)
            except OSError as error:
                raise AssertionError(f"{name} lost: {error}")
            assert kept == value, f"{name} is {kept!r}"
        leaves_only("vantrope.cfg", "nodes.inc")(result)
    return check


# A file capability (revision 2, CAP_NET_BIND_SERVICE permitted): an attribute that only a
# process with CAP_SETFCAP may give, which any user can read.
FILE_CAPABILITY = {"security.capability": (0x02000000).to_bytes(4, "little")
                   + (1 << 10).to_bytes(4, "little") + bytes(12)}
USER_ATTRIBUTES = {"user.note": b"for the mailer", "user.empty": b""}
ROOT_ATTRIBUTES = {**USER_ATTRIBUTES, "trusted.note": b"\x00\x01binary"}

ATTRIBUTE_CASES = [
    Case("user and trusted attributes are kept by the rename, as root", platform=P,
         files={"vantrope.cfg": CONFIG}, stdin=LIST,
         setup=steps(root_only, old_node_file(0o640), set_attributes(ROOT_ATTRIBUTES)),
         stdout=DONE, outputs={"nodes.inc": NEW}, check=check_attributes(ROOT_ATTRIBUTES)),
    Case("user attributes are kept by the rename of the run's own file", platform=P,
         files={"vantrope.cfg": CONFIG}, stdin=LIST, wrapper=as_user(RUN_USER, RUN_USER),
         setup=steps(root_only, old_node_file(0o644, (RUN_USER, RUN_USER)),
                     set_attributes(USER_ATTRIBUTES), give_folder_to(RUN_USER, 0o755)),
         stdout=DONE, outputs={"nodes.inc": NEW}, check=check_attributes(USER_ATTRIBUTES)),
    Case("an attribute the run may not give has the file written in place", platform=P,
         files={"vantrope.cfg": CONFIG}, stdin=LIST, wrapper=as_user(RUN_USER, RUN_USER),
         setup=steps(root_only, old_node_file(0o644, (RUN_USER, RUN_USER)),
                     set_attributes(FILE_CAPABILITY), give_folder_to(RUN_USER, 0o755),
                     note_inode),
         stdout=DONE, outputs={"nodes.inc": NEW},
         check=leaves_only("vantrope.cfg", "nodes.inc", also=written_in_place)),
]


# --- Other names -----------------------------------------------------------------------------
def hard_link(folder):
    os.link(os.path.join(folder, "nodes.inc"), os.path.join(folder, "other.inc"))


def check_both_names(result):
    written_in_place(result)
    assert result.file("other.inc") == NEW, "the other name keeps the old lines"
    assert os.stat(os.path.join(result.folder, "nodes.inc")).st_nlink == 2
    leaves_only("vantrope.cfg", "nodes.inc", "other.inc")(result)


def _need_namespaces(folder):
    harness.need_user_and_mount_namespaces("a bind mount of the test's own")


# The node file nodes.inc is a bind mount of source.inc ($MOUNT_OPTIONS: "ro" for a
# read-only one); what source.inc holds afterwards is what the mount was written with.
BIND_MOUNTED = ["unshare", "-rm", "sh", "-c",
                ': >nodes.inc && mount --bind source.inc nodes.inc && '
                '{ [ -z "$MOUNT_OPTIONS" ] || mount -o "remount,bind,$MOUNT_OPTIONS" nodes.inc; } '
                '&& exec "$0" "$@"']

LINK_CASES = [
    Case("every name of a hard-linked node file gets the new lines", platform=P,
         files={"vantrope.cfg": CONFIG}, stdin=LIST, setup=steps(old_node_file(), hard_link, note_inode),
         stdout=DONE, outputs={"nodes.inc": NEW}, check=check_both_names),
    Case("a bind-mounted node file is written through its mount", platform=P,
         files={"vantrope.cfg": CONFIG, "source.inc": OLD}, stdin=LIST, wrapper=BIND_MOUNTED,
         setup=_need_namespaces, stdout=DONE, outputs={"source.inc": NEW},
         check=leaves_only("vantrope.cfg", "source.inc", "nodes.inc")),
    Case("a read-only bind mount keeps the old file: status 3, nothing left", platform=P,
         files={"vantrope.cfg": CONFIG, "source.inc": OLD}, stdin=LIST, wrapper=BIND_MOUNTED,
         env={"MOUNT_OPTIONS": "ro"}, setup=_need_namespaces, status=3,
         stdout=report('* parsing nodelist  : "" [3]', *totals(3, 0, 0, 3),
                       '! cannot write to "nodes.inc"'),
         outputs={"source.inc": OLD},
         check=leaves_only("vantrope.cfg", "source.inc", "nodes.inc")),
]


# --- Standard output -------------------------------------------------------------------------
def to_file(name):
    return ["sh", "-c", f'exec "$0" "$@" >{name}']


def config_for(node_file):
    return CONFIG.replace(b"NODEFILE nodes.inc", b"NODEFILE " + node_file.encode())


STANDARD_OUTPUT_CASES = [
    Case("/dev/stdout through a pipe gets the report, then the node lines", platform=P,
         files={"vantrope.cfg": config_for("/dev/stdout")}, stdin=LIST, stdout=DONE + NEW,
         check=leaves_only("vantrope.cfg")),
    Case("/proc/self/fd/1 through a pipe gets the report, then the node lines", platform=P,
         files={"vantrope.cfg": config_for("/proc/self/fd/1")}, stdin=LIST, stdout=DONE + NEW,
         check=leaves_only("vantrope.cfg")),
    Case("/dev/stdout sent to a file: the file holds the report, then the node lines",
         platform=P, files={"vantrope.cfg": config_for("/dev/stdout")}, stdin=LIST,
         wrapper=to_file("out.txt"), stdout=b"", outputs={"out.txt": DONE + NEW},
         check=leaves_only("vantrope.cfg", "out.txt")),
    Case("the node file that standard output is sent to holds the report, then the lines",
         platform=P, files={"vantrope.cfg": CONFIG}, stdin=LIST, wrapper=to_file("nodes.inc"),
         stdout=b"", outputs={"nodes.inc": DONE + NEW},
         check=leaves_only("vantrope.cfg", "nodes.inc")),
]


# --- Limits and leftovers --------------------------------------------------------------------
# About 2 MiB of node file against a limit of 256 KiB (dash counts 512-byte blocks).
BIG_LIST = crlf("Zone,2,Europe,Loc,Op,-Unpublished-,300,CM",
                *(f"Host,{net},Net,Loc,Op,-Unpublished-,300,CM\r\n" + "\r\n".join(
                    f",{n},Sys,Loc,Op,-Unpublished-,300,IBN:h{net}-{n}.example"
                    for n in range(1, 25001)) for net in range(1, 5)))
BIG_COUNT = 100000
SIZE_LIMITED = ["sh", "-c", 'ulimit -f 512 && exec "$0" "$@"']

# No process has a number above the largest pid_max (2^22); 1 is init, always there.
DEAD_RUN = "nodes.inc.4194305-0.tmp"
LIVE_RUN = "nodes.inc.1-0.tmp"
STRANGER = "nodes.inc.old.4194305-0.tmp"  # not a temporary file of nodes.inc
# A run on another machine that shares the folder: its number means nothing here, but it
# holds a lock on its file.
ELSEWHERE = "nodes.inc.4194306-0.tmp"


def left_by_other_runs(folder):
    for name in (DEAD_RUN, LIVE_RUN, STRANGER, ELSEWHERE):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"partial")
    held = open(os.path.join(folder, ELSEWHERE), "rb")
    fcntl.flock(held, fcntl.LOCK_EX)
    return held.close


LEFTOVER_CASES = [
    Case("a file-size limit is a write failure: status 3, the old file stays", platform=P,
         files={"vantrope.cfg": CONFIG}, stdin=BIG_LIST, wrapper=SIZE_LIMITED,
         setup=old_node_file(), status=3,
         stdout=report(f'* parsing nodelist  : "" [{BIG_COUNT}]',
                       *totals(BIG_COUNT, 0, 0, BIG_COUNT), '! cannot write to "nodes.inc"'),
         outputs={"nodes.inc": OLD}, check=leaves_only("vantrope.cfg", "nodes.inc")),
    Case("the temporary files of runs that no longer exist are removed, held ones stay",
         platform=P, files={"vantrope.cfg": CONFIG}, stdin=LIST,
         setup=steps(old_node_file(), left_by_other_runs), stdout=DONE,
         outputs={"nodes.inc": NEW, LIVE_RUN: b"partial", STRANGER: b"partial",
                  ELSEWHERE: b"partial"},
         check=leaves_only("vantrope.cfg", "nodes.inc", LIVE_RUN, STRANGER, ELSEWHERE)),
]


# --- Two runs writing in place at once ---------------------------------------------------------
# The first run is stopped half way through writing the node file in place while the second
# starts: the second waits for the first to end, then writes the whole file itself. Without
# that wait the two runs' lines would mix in the one file.
RUNS_AT_ONCE = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                             "runs_at_once.py")]
BIG_NEW = crlf(*(f"2:{net}/{n} h{net}-{n}.example" for net in range(1, 5) for n in range(1, 25001)))
BIG_NEW_B = crlf(*(f"b 2:{net}/{n} h{net}-{n}.example"
                   for net in range(1, 5) for n in range(1, 25001)))
BIG_DONE = report(f'* parsing nodelist  : "" [{BIG_COUNT}]', *totals(BIG_COUNT, 0, 0, BIG_COUNT))


def need_strace(folder):
    if shutil.which("strace") is None:
        raise Skip("no strace to stop a run at a chosen write")
    if subprocess.run(["strace", "-o", "/dev/null", "true"], capture_output=True).returncode:
        raise Skip("strace cannot trace here")


def pair_case(name, prefix, *setups, names=()):
    return Case(name, platform=P,
                files={"a.cfg": CONFIG, "b.cfg": CONFIG.replace(b"FORMAT ", b"FORMAT b ")},
                stdin=BIG_LIST, wrapper=RUNS_AT_ONCE + prefix,
                env={"ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1"},
                setup=steps(need_strace, *setups, note_inode), stdout=b"",
                outputs={"a.out": BIG_DONE, "b.out": BIG_DONE, "nodes.inc": BIG_NEW_B},
                check=leaves_only("a.cfg", "b.cfg", "a.out", "b.out", "nodes.inc", *names,
                                  also=written_in_place),
                timeout=120)


PAIR_CASES = [
    pair_case("two runs writing a hard-linked node file at once leave the later one's whole",
              [], old_node_file(), hard_link, names=["other.inc"]),
    pair_case("two runs writing a file of a group they may not give leave the later one's whole",
              as_user(RUN_USER, RUN_USER), root_only, old_node_file(0o640, (RUN_USER, MAILER_GROUP)),
              give_folder_to(RUN_USER, 0o755)),
    pair_case("two runs copying into another user's file in a sticky folder leave one whole",
              as_user(RUN_USER, RUN_USER), root_only,
              old_node_file(0o666, (MAILER_USER, MAILER_GROUP)), give_folder_to(0, 0o1777)),
]


CASES = OWNER_CASES + ATTRIBUTE_CASES + LINK_CASES + STANDARD_OUTPUT_CASES + LEFTOVER_CASES + PAIR_CASES
