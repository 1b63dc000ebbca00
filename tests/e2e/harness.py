"""End-to-end cases for vantrope: files written into a fresh temporary folder, the
program run there with its arguments and optional standard input, and its standard
output, exit status and written files compared byte for byte.

A case file (cases_*.py) defines CASES, a list of Case values. run_cases.py runs them.
"""

import os
import shutil
import subprocess
from dataclasses import dataclass, field
from typing import Callable, Dict, List, Optional

# The program's first line, "vantrope <version>"; run_cases.py sets it from the version the
# build passes in, before it loads a case file.
BANNER = ""


def set_version(version: str) -> None:
    global BANNER
    BANNER = f"vantrope {version}"


def crlf(*lines: str) -> bytes:
    """Lines as the program writes them: each ended by CR LF."""
    return b"".join(line.encode("latin-1") + b"\r\n" for line in lines)


def report(*lines: str) -> bytes:
    """A whole console report: the banner, its empty line, then the given lines."""
    return crlf(BANNER, "", *lines)


def totals(total: int, excluded: int, duplicate: int, written: int) -> List[str]:
    """The empty line and the four totals that end every run that read its configuration."""
    return [
        "",
        f"* total nodes     : {total}",
        f"* excluded nodes  : {excluded}",
        f"* duplicate nodes : {duplicate}",
        f"* written nodes   : {written}",
    ]


# The warning of every run whose FORMAT holds no "%address%", also of one without FORMAT.
NO_ADDRESS = "? FORMAT holds no %address%: every line of the node file is the same"
# The last line of a run whose configuration names lists of which none could be read.
NO_LIST_READ = "! no list was read: node file not written"


class Skip(Exception):
    """Raised by a case when what it needs is not on this machine."""


# The real published lists, committed with the tests.
_real_data_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "real")

# The program under test and the command that runs it (an emulator such as Wine for a
# cross-built program, else empty); set by run_cases.py before any case runs.
program: str = ""
emulator: List[str] = []



def need_user_and_mount_namespaces(purpose: str) -> None:
    """Raises Skip, saying why, where the test cannot make a user and mount namespace of its
    own (for purpose, which the reason names)."""
    if shutil.which("unshare") is None:
        raise Skip(f"no unshare command for {purpose}")
    probe = subprocess.run(["unshare", "-rm", "true"], capture_output=True)
    if probe.returncode != 0:
        raise Skip("user and mount namespaces are not available: "
                   + probe.stderr.decode(errors="replace").strip())

def set_real_data_dir(path: str) -> None:
    global _real_data_dir
    _real_data_dir = path


def real_data(name: str) -> bytes:
    """The bytes of one of the real published lists; a missing list is a fault, not a skip."""
    with open(os.path.join(_real_data_dir, name), "rb") as f:
        return f.read()


@dataclass
class Result:
    stdout: bytes
    status: int
    folder: str

    def file(self, name: str) -> bytes:
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()


def files_in(folder: str) -> set:
    """Every file and symbolic link below folder, by its path relative to it."""
    found = set()
    for root, folders, files in os.walk(folder):
        links = [name for name in folders if os.path.islink(os.path.join(root, name))]
        for name in files + links:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def leaves_only(*names: str, also: Optional[Callable[["Result"], None]] = None):
    """A check: the case folder holds exactly these files afterwards (no temporary file
    left beside a node file, say); then the further check also, if any."""
    def check(result: "Result") -> None:
        left = files_in(result.folder)
        assert left == set(names), f"files left: {sorted(left)}, expected {sorted(names)}"
        if also:
            also(result)
    return check


@dataclass
class Case:
    name: str
    # Files to write before the run: relative path -> bytes (str is encoded as latin-1).
    files: Dict[str, object] = field(default_factory=dict)
    args: List[str] = field(default_factory=list)
    stdin: Optional[bytes] = None
    # Expected standard output (None: not compared) and exit status.
    stdout: Optional[bytes] = None
    status: Optional[int] = 0
    # Files expected after the run: relative path -> exact bytes.
    outputs: Dict[str, bytes] = field(default_factory=dict)
    # Files that must not exist after the run.
    absent: List[str] = field(default_factory=list)
    # Last-write times to set before the run: relative path -> seconds since the epoch.
    mtimes: Dict[str, float] = field(default_factory=dict)
    # Further preparation in the folder (given its path), run after files and mtimes. It
    # may return a function, which is called once the case is over (to end a helper).
    setup: Optional[Callable[[str], Optional[Callable[[], None]]]] = None
    # Further checks on the result; raise AssertionError (with a message) on a fault.
    check: Optional[Callable[[Result], None]] = None
    # Extra environment variables for the run.
    env: Dict[str, str] = field(default_factory=dict)
    # A command the program runs under (a namespace, a stream generator): its words come
    # before the program's path and arguments.
    wrapper: List[str] = field(default_factory=list)
    # Where the case applies: "all", "posix" or "windows".
    platform: str = "all"
    # Seconds before the run counts as hung.
    timeout: float = 60.0
