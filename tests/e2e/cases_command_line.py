"""The command line: the configuration file name, help requests and unknown parameters."""

from harness import Case, crlf, report, totals

EMPTY_RUN = totals(0, 0, 0, 0)

CASES = [
    Case("no parameters read vantrope.cfg in the current folder",
         files={"vantrope.cfg": "NODEFILE out.txt\n"},
         stdout=report(*EMPTY_RUN), outputs={"out.txt": b""}),
    Case("a missing configuration file ends with status 2 and no totals",
         stdout=report('! cannot open configuration file: "vantrope.cfg"'), status=2),
    Case("-? prints the usage line and ends with status 1",
         args=["foo", "-?", "bar"], status=1,
         check=lambda r: _assert_usage(r.stdout, "? unknown command line parameter: foo\r\n")),
]


def _assert_usage(stdout: bytes, before: str) -> None:
    head = crlf("vantrope 0.75", "") + before.encode()
    assert stdout.startswith(head + b"usage: "), stdout
    assert stdout.endswith(b" [-c config]\r\n"), stdout
    assert stdout.count(b"\r\n") == 3 + before.count("\r\n"), stdout
