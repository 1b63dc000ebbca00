"""The command line: the configuration file name, help requests, --version and unknown
parameters."""

import argparse
import os
import re
import subprocess
import sys

from harness import BANNER, NO_ADDRESS, Case, Skip, crlf, report, totals

# A run without FORMAT and without sources: the warning that every line would be the same,
# then totals of 0.
EMPTY_RUN = [NO_ADDRESS, *totals(0, 0, 0, 0)]
# A configuration that names no sources, so that the run's only trace is its node file.
CONFIG = {"vantrope.cfg": "NODEFILE out.txt\r\n"}
WRITTEN = {"out.txt": b""}


def warning(parameter: str) -> str:
    return "? unknown command line parameter: " + parameter


def usage(*before: str):
    """A check for a help run: the banner, the given warnings, then the usage line. The
    path in it is the running program's own, so only its form is checked."""
    head = crlf(BANNER, "", *before)

    def check(result):
        out = result.stdout
        assert out.startswith(head), out
        line = out[len(head):]
        assert line.startswith(b"usage: "), out
        assert line.endswith(b" [-c config]\r\n"), out
        assert line.count(b"\r\n") == 1 and b"\n" not in line[:-1], out
        path = line[len(b"usage: "):-len(b" [-c config]\r\n")].decode("latin-1")
        assert re.split(r"[\\/]", path)[-1].startswith("vantrope"), path

    return check


def threads_warning(value: str) -> str:
    return f'? VANTROPE_THREADS needs a number from 1 to 64: "{value}"'


def help_case(name, args, before=()):
    """Help ends the run at once: no configuration read, no node file."""
    return Case(name, files=CONFIG, args=args, status=1, check=usage(*before),
                absent=["out.txt"])


def version_case(name, args, before=()):
    """--version ends the run after the banner with status 0: no configuration read, no
    node file."""
    return Case(name, files=CONFIG, args=args, stdout=crlf(BANNER, "", *before),
                absent=["out.txt"])


def unknown_case(name, args, *warnings):
    return Case(name, files=CONFIG, args=args, stdout=report(*warnings, *EMPTY_RUN),
                outputs=WRITTEN)


def rerun_with_unwritable_console(result):
    """Runs the program again in the case's folder twice: with standard output a pipe
    whose reader has gone, and with standard output on a full device. Neither may stop
    the run: the console's bytes are lost, the node file is written, the status is 0."""
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--program")
    parser.add_argument("--emulator", default="")
    options, _ = parser.parse_known_args(sys.argv[1:])
    if options.emulator:
        raise Skip("the program runs under an emulator")
    program = os.path.abspath(options.program)
    node_file = os.path.join(result.folder, "out.txt")

    os.remove(node_file)
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        status = subprocess.run([program], cwd=result.folder, stdout=write_end,
                                timeout=60).returncode
    finally:
        os.close(write_end)
    assert status == 0, f"status {status} with the reader of standard output gone"
    assert os.path.isfile(node_file), "no node file with the reader of standard output gone"

    if os.path.exists("/dev/full"):
        os.remove(node_file)
        with open("/dev/full", "wb") as full:
            status = subprocess.run([program], cwd=result.folder, stdout=full,
                                    timeout=60).returncode
        assert status == 0, f"status {status} with standard output on a full device"
        assert os.path.isfile(node_file), "no node file with standard output on a full device"


CASES = [
    Case("no parameters read vantrope.cfg in the current folder",
         files=CONFIG, stdout=report(*EMPTY_RUN), outputs=WRITTEN),
    Case("a missing configuration file ends with status 2 and no totals",
         stdout=report('! cannot open configuration file: "vantrope.cfg"'), status=2),
    Case("parameter warnings come before the failure to open the configuration",
         args=["foo", ""], status=2, absent=["out.txt"],
         stdout=report(warning("foo"), warning(""),
                       '! cannot open configuration file: "vantrope.cfg"')),

    # Help requests: a second character "?", or "help" anywhere.
    help_case("-? asks for help", ["-?"]),
    help_case("/? asks for help", ["/?"]),
    help_case("x? asks for help", ["x?"]),
    help_case("?? asks for help", ["??"]),
    help_case("a longer parameter with ? second asks for help", ["-?x"]),
    help_case("--help asks for help", ["--help"]),
    help_case("/help asks for help", ["/help"]),
    help_case("nohelp asks for help", ["nohelp"]),
    help_case("help alone asks for help", ["help"]),
    help_case("a parameter holding help within its first 255 bytes asks for help",
              ["a" * 251 + "help"]),
    help_case("a parameter of 300 bytes with ? second asks for help", ["x?" + "y" * 298]),
    help_case("foo -? warns about foo first, then prints the usage line",
              ["foo", "-?"], [warning("foo")]),
    help_case("-? foo never looks at foo", ["-?", "foo"]),
    help_case("help ends the examination: later -c and parameters are not looked at",
              ["a", "b", "--help", "-c", "x.cfg", "c"], [warning("a"), warning("b")]),
    help_case("-c takes its value, then help", ["-c", "other.cfg", "-?"]),
    help_case("-h asks for help", ["-h"]),
    help_case("foo -h warns about foo first, then prints the usage line",
              ["foo", "-h"], [warning("foo")]),

    # --version: the banner is the whole answer.
    version_case("--version prints the banner alone and ends with status 0", ["--version"]),
    version_case("--version after other parameters: their warnings, then the end",
                 ["foo", "-c", "other.cfg", "--version"], [warning("foo")]),
    version_case("--version before -? ends the run before the help request", ["--version", "-?"]),
    version_case("--version before -h and unknown parameters looks at none of them",
                 ["--version", "-h", "bar"]),
    Case("--version needs no configuration file", args=["--version"],
         stdout=crlf(BANNER, "")),
    Case("-c --version takes --version as the file name",
         files={**CONFIG, "--version": "NODEFILE v.txt\r\n"}, args=["-c", "--version"],
         stdout=report(*EMPTY_RUN), outputs={"v.txt": b""}, absent=["out.txt"]),
    Case("-c --version with no such file cannot open --version",
         files=CONFIG, args=["-c", "--version"], status=2, absent=["out.txt"],
         stdout=report('! cannot open configuration file: "--version"')),

    # Unknown parameters: one warning each, the run goes on.
    unknown_case("a lone question mark is unknown", ["?"], warning("?")),
    unknown_case("only --version itself ends the run: other spellings are unknown",
                 ["--Version", "-version", "--versions", "--version="],
                 warning("--Version"), warning("-version"), warning("--versions"),
                 warning("--version=")),
    unknown_case("-HELP is unknown", ["-HELP"], warning("-HELP")),
    unknown_case("-H is unknown", ["-H"], warning("-H")),
    unknown_case("HELP is unknown", ["HELP"], warning("HELP")),
    unknown_case("?x is unknown", ["?x"], warning("?x")),
    unknown_case("-C is unknown and does not take the next parameter",
                 ["-C", "other.cfg"], warning("-C"), warning("other.cfg")),
    unknown_case("an empty parameter gets the warning with nothing after the colon",
                 [""], warning("")),
    unknown_case("parameters are examined in order", ["b", "a", ""],
                 warning("b"), warning("a"), warning("")),
    unknown_case("a parameter longer than 255 bytes is cut first, and help in the cut part "
                 "does not count; the warning line itself is not cut",
                 ["x" * 255 + "help"], warning("x" * 255)),
    unknown_case("a parameter of 300 bytes is warned about with its first 255",
                 ["y" * 300], warning("y" * 255)),

    # -c and the configuration file name.
    Case("-c alone is ignored without a message",
         files=CONFIG, args=["-c"], stdout=report(*EMPTY_RUN), outputs=WRITTEN),
    Case("-c as the last parameter keeps the name given before",
         files={**CONFIG, "a.cfg": "NODEFILE a.txt\r\n"}, args=["-c", "a.cfg", "-c"],
         stdout=report(*EMPTY_RUN), outputs={"a.txt": b""}, absent=["out.txt"]),
    Case("-c a.cfg -c b.cfg reads b.cfg",
         files={**CONFIG, "a.cfg": "NODEFILE a.txt\r\n", "b.cfg": "NODEFILE b.txt\r\n"},
         args=["-c", "a.cfg", "-c", "b.cfg"],
         stdout=report(*EMPTY_RUN), outputs={"b.txt": b""}, absent=["a.txt", "out.txt"]),
    # No Windows file name holds "?": there the next case alone shows -? taken as a name.
    Case("-c -? takes -? as the file name and prints no usage line",
         files={**CONFIG, "-?": "NODEFILE q.txt\r\n"}, args=["-c", "-?"],
         stdout=report(*EMPTY_RUN), outputs={"q.txt": b""}, absent=["out.txt"],
         platform="posix"),
    Case("-c -? with no such file cannot open -?",
         files=CONFIG, args=["-c", "-?"], status=2, absent=["out.txt"],
         stdout=report('! cannot open configuration file: "-?"')),
    Case("-c -c takes the second -c as the file name",
         files={**CONFIG, "-c": "NODEFILE c.txt\r\n"}, args=["-c", "-c"],
         stdout=report(*EMPTY_RUN), outputs={"c.txt": b""}, absent=["out.txt"]),
    Case("parameters after -c and its value are examined again",
         files={"a.cfg": "NODEFILE a.txt\r\n"}, args=["-c", "a.cfg", "x"],
         stdout=report(warning("x"), *EMPTY_RUN), outputs={"a.txt": b""}),
    Case("-c with an empty name reads the configuration from standard input",
         files=CONFIG, args=["-c", ""], stdin=b"NODEFILE s.txt\r\nfoo\r\n",
         stdout=report("? unknown configuration keyword: FOO", *EMPTY_RUN),
         outputs={"s.txt": b""}, absent=["out.txt"]),
    Case("a byte order mark at the start of standard input is skipped",
         files=CONFIG, args=["-c", ""], stdin=b"\xef\xbb\xbfNODEFILE s.txt\r\n",
         stdout=report(*EMPTY_RUN), outputs={"s.txt": b""}, absent=["out.txt"]),
    Case("a byte order mark that comes through the pipe a byte at a time is skipped too",
         files=CONFIG, args=["-c", ""], platform="posix",
         wrapper=["sh", "-c", "{ printf '\\357'; sleep 0.2; printf '\\273'; sleep 0.2; "
                              "printf '\\277NODEFILE s.txt\\r\\n'; } | exec \"$@\"", "sh"],
         stdout=report(*EMPTY_RUN), outputs={"s.txt": b""}, absent=["out.txt"]),
    Case("-c with an empty name and empty standard input is an empty configuration",
         files=CONFIG, args=["-c", ""], stdin=b"",
         stdout=report(*EMPTY_RUN), absent=["out.txt"]),
    Case("-c with a missing file ends with status 2",
         files=CONFIG, args=["-c", "missing.cfg"], status=2, absent=["out.txt"],
         stdout=report('! cannot open configuration file: "missing.cfg"')),
    # Cut to 255 bytes, the name would be another file's.
    Case("a name after -c over 255 bytes is not opened, though its first 255 bytes name a file",
         files={"n" * 255: "NODEFILE long.txt\r\n"}, args=["-c", "n" * 255 + "ignored"],
         status=2, absent=["long.txt"],
         stdout=report(('! cannot open configuration file: "' + "n" * 255)[:255])),
    Case("a name after -c of 255 bytes is opened",
         files={"n" * 255: "NODEFILE long.txt\r\n"}, args=["-c", "n" * 255],
         stdout=report(*EMPTY_RUN), outputs={"long.txt": b""}),
    Case("the cannot-open line for a long name is cut at 255 bytes",
         args=["-c", "m" * 300], status=2,
         stdout=report(('! cannot open configuration file: "' + "m" * 255)[:255])),

    # VANTROPE_THREADS: a value that is no number from 1 to 64 is told, after the command
    # line's warnings, and ignored.
    *[Case(f"VANTROPE_THREADS={value!r} draws its warning and is ignored", files=CONFIG,
           env={"VANTROPE_THREADS": value}, outputs=WRITTEN, platform=where,
           stdout=report(threads_warning(value), *EMPTY_RUN))
      for value, where in [("0", "all"), ("65", "all"), ("abc", "all"), ("+4", "all"),
                           ("-1", "all"), (" 4", "all"), ("4x", "all"),
                           ("99999999999999999999", "all"), ("", "posix")]],
    *[Case(f"VANTROPE_THREADS={value} is taken without a word", files=CONFIG,
           env={"VANTROPE_THREADS": value}, stdout=report(*EMPTY_RUN), outputs=WRITTEN)
      for value in ("1", "64", "007")],
    Case("the VANTROPE_THREADS warning follows the command line's, before the configuration",
         args=["foo"], env={"VANTROPE_THREADS": "many"}, status=2,
         stdout=report(warning("foo"), threads_warning("many"),
                       '! cannot open configuration file: "vantrope.cfg"')),

    # The console itself: a failed write to it loses its bytes and nothing else.
    Case("a console that cannot be written does not stop the run", platform="posix",
         files=CONFIG, stdout=report(*EMPTY_RUN), outputs=WRITTEN,
         check=rerun_with_unwritable_console),
]
