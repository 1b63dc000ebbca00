"""The configuration file as the whole program sees it: keywords, comments, the line rules,
the node file it names, and files that cannot be opened, read or written."""

import os

from harness import NO_ADDRESS, Case, Skip, report, totals

# A run without FORMAT and without sources: the warning that every line would be the same,
# then totals of 0.
EMPTY_RUN = [NO_ADDRESS, *totals(0, 0, 0, 0)]


def unknown(keyword: str) -> str:
    return "? unknown configuration keyword: " + keyword


def config(text: str, **fields) -> Case:
    """A run of the default configuration file vantrope.cfg holding text."""
    files = dict(fields.pop("files", {}))
    files["vantrope.cfg"] = text
    return Case(files=files, **fields)


def needs(path: str):
    def setup(_folder: str) -> None:
        if not os.path.exists(path):
            raise Skip(f"{path} not found")
    return setup


CASES = [
    # Keywords, values and comments.
    config("nodefile Out.Txt\r\n",
           name="a keyword in lower case is accepted; the value keeps its case",
           stdout=report(*EMPTY_RUN), outputs={"Out.Txt": b""}, absent=["out.txt"]),
    config("\xef\xbb\xbfNODEFILE out.txt\r\n",
           name="a UTF-8 byte order mark before the first keyword is skipped",
           stdout=report(*EMPTY_RUN), outputs={"out.txt": b""}),
    config("NODEFILE out.txt\r\n\xef\xbb\xbfFORMAT x\r\n",
           name="the mark's bytes at the start of a later line are bytes of its keyword",
           stdout=report(unknown("\xef\xbb\xbfFORMAT"), *EMPTY_RUN), outputs={"out.txt": b""}),
    config("NoDeFiLe out.txt\r\n", name="a keyword in mixed case is accepted",
           stdout=report(*EMPTY_RUN), outputs={"out.txt": b""}),
    config("# a note\r\n   # a note after blanks\r\n\r\n  \r\nNODEFILE out.txt # where\r\n",
           name="comments, blank lines and a note after a value",
           stdout=report(*EMPTY_RUN), outputs={"out.txt": b""}),
    config("NODEFILE out.txt#note\r\n", name="a # right after a value starts the note",
           stdout=report(*EMPTY_RUN), outputs={"out.txt": b""}),
    config("#NODEFILE other.txt\r\nNODEFILE out.txt\r\n", name="a commented-out keyword",
           stdout=report(*EMPTY_RUN), outputs={"out.txt": b""}, absent=["other.txt"]),
    config("\t# a tab first\r\nNODEFILE out.txt\r\n",
           name="a tab before # is no comment: the tab is an unknown keyword",
           stdout=report(unknown("\t"), *EMPTY_RUN), outputs={"out.txt": b""}),
    config("Foo bar\r\nNODEFILE out.txt\r\n", name="an unknown keyword is warned about upper-cased",
           stdout=report(unknown("FOO"), *EMPTY_RUN), outputs={"out.txt": b""}),
    config("nodelists a b\r\nbar\r\nNODEFILE out.txt\r\nUSEASTERISK\r\n",
           name="unknown keywords are warned about in file order and the run goes on",
           stdout=report(unknown("NODELISTS"), unknown("BAR"), unknown("USEASTERISK"),
                         *EMPTY_RUN),
           outputs={"out.txt": b""}),
    config("gr\xfc\xdfe\r\nNODEFILE\tout.txt\r\n",
           name="only ASCII letters are upper-cased, and a tab does not end a keyword",
           stdout=report(unknown("GR\xfc\xdfE"), unknown("NODEFILE\tOUT.TXT"), *EMPTY_RUN)),
    config("k" * 250 + "\r\n", name="the unknown-keyword line is cut at 255 bytes",
           stdout=report(unknown("K" * 222), *EMPTY_RUN)),
    config("FOO\0x\r\n", name="a zero byte is an ordinary byte of a line",
           stdout=report(unknown("FOO\0X"), *EMPTY_RUN)),
    config("NODELISTPATH\r\nNODELISTPATH /var/lists\r\nNODELISTPATH C:\\lists\\\r\n"
           "nodelistpath lists/ # note\r\nFORMAT %address% %domain% %hostname%\r\nFORMAT\r\n"
           "EXCLUDE 2:5020/*\r\nEXCLUDE\r\nADDRESSINSYSTEM\r\nADDRESSINSYSTEMPNT yes\r\n"
           "ADDRESSINPHONE\r\nAddressInIpFlag\r\nUSEASTERISKS no\r\nUSEASTERISKSPNT\r\n"
           "NODEFILE out.txt\r\n",
           name="every keyword that names no source is taken without a message",
           stdout=report(*EMPTY_RUN), outputs={"out.txt": b""}),

    # The line rules of every text file.
    config("NODEFILE a.txt\rFOO\n\rBAR\r\n", name="lone CR and LF CR end lines",
           stdout=report(unknown("FOO"), unknown("BAR"), *EMPTY_RUN), outputs={"a.txt": b""}),
    config("NODEFILE a.txt\r\nFOO\x1aBAR\r\nNODEFILE b.txt\r\n",
           name="a SUB ends the configuration wherever it stands",
           stdout=report(unknown("FOO"), *EMPTY_RUN), outputs={"a.txt": b""},
           absent=["b.txt"]),
    config("FORMAT %address%" + "f" * 240 + "FOO bar\r\nNODEFILE out.txt\r\n",
           name="a line is cut at 255 bytes and the rest of it is skipped",
           stdout=report(*totals(0, 0, 0, 0)), outputs={"out.txt": b""}),
    config("NODEFILE " + "n" * 246 + "\r\n", name="a NODEFILE line of 255 bytes is taken whole",
           stdout=report(*EMPTY_RUN), outputs={"n" * 246: b""}),
    # Cut at 255 bytes, a name could be another file's: such a line is not taken.
    config("NODEFILE " + "d" * 235 + "/binkd.conf-nodes.inc\r\n",
           name="a NODEFILE line over 255 bytes is ignored, and the file its cut name names kept",
           files={"d" * 235 + "/binkd.conf": "address 2:5020/1\n"},
           stdout=report("? configuration line too long: NODEFILE", *EMPTY_RUN),
           outputs={"d" * 235 + "/binkd.conf": b"address 2:5020/1\n"},
           absent=["d" * 235 + "/binkd.conf-nodes.inc"]),
    config("NODELIST nodelist.0" + "9" * 237 + " fidonet 2\r\nNODEDIFF nodediff.*\r\n"
           "NODEFILE out.txt\r\n",
           name="a NODELIST line over 255 bytes is ignored with its NODEDIFF lines",
           files={"nodelist.0" + "9" * 236: ";A list\r\n,1,a,b,c,d,300,IBN:a.example\r\n"},
           stdout=report("? configuration line too long: NODELIST", *EMPTY_RUN),
           outputs={"out.txt": b""}),
    config("NODEFILE a.txt", name="a last line without a line break is read",
           stdout=report(*EMPTY_RUN), outputs={"a.txt": b""}),

    # Keywords given again.
    config("NODEFILE a.txt\r\nNODEFILE b.txt\r\n", name="the last NODEFILE wins",
           stdout=report(*EMPTY_RUN), outputs={"b.txt": b""}, absent=["a.txt"]),
    config("NODEFILE a.txt\r\nNODEFILE\r\n",
           name="an empty NODEFILE given last writes the node file to standard output",
           stdout=report(*EMPTY_RUN), absent=["a.txt"]),

    # The node file of a run without sources.
    config("", name="an empty configuration: totals of 0, nothing to write, status 0",
           stdout=report(*EMPTY_RUN)),
    config("NODEFILE out.txt\r\n", name="an existing node file with a line is kept, status 5",
           files={"out.txt": "old line\r\n"}, status=5,
           stdout=report(*EMPTY_RUN, '! node file kept: "out.txt": 0 lines would replace 1'),
           outputs={"out.txt": b"old line\r\n"}),
    config("NODEFILE out.txt\r\nMAXSHRINK 100\r\n",
           name="MAXSHRINK 100 lets an empty result empty an existing node file",
           files={"out.txt": "old line\r\n"},
           stdout=report(*EMPTY_RUN), outputs={"out.txt": b""}),
    config("NODEFILE sub/out.txt\r\n", name="a node file in an existing folder",
           setup=lambda folder: os.mkdir(os.path.join(folder, "sub")),
           stdout=report(*EMPTY_RUN), outputs={"sub/out.txt": b""}),
    config("NODEFILE sub\r\n", name="a node file that is a folder: status 3 after the totals",
           setup=lambda folder: os.mkdir(os.path.join(folder, "sub")), status=3,
           stdout=report(*EMPTY_RUN, '! cannot write to "sub"')),
    config("NODEFILE missing/out.txt\r\n",
           name="a node file in a missing folder: status 3 after the totals", status=3,
           stdout=report(*EMPTY_RUN, '! cannot write to "missing/out.txt"'),
           absent=["missing"]),
    config("NODEFILE missing/" + "m" * 238 + "\r\n",
           name="the cannot-write line is cut at 255 bytes", status=3,
           stdout=report(*EMPTY_RUN, ('! cannot write to "missing/' + "m" * 238)[:255])),
    # With no entries nothing is written, so a full device loses nothing.
    config("NODEFILE /dev/full\r\n", name="an empty node file on a full device is no failure",
           platform="posix", setup=needs("/dev/full"), stdout=report(*EMPTY_RUN)),

    # Configuration files that cannot be opened or read: status 2, no totals, no node file.
    Case("a configuration file that is a folder cannot be opened",
         args=["-c", "sub"], setup=lambda folder: os.mkdir(os.path.join(folder, "sub")),
         status=2, stdout=report('! cannot open configuration file: "sub"')),
    Case("a configuration file in a missing folder cannot be opened",
         args=["-c", "missing/vantrope.cfg"], status=2,
         stdout=report('! cannot open configuration file: "missing/vantrope.cfg"')),
    Case("a configuration file whose reading fails ends the run like one not opened",
         args=["-c", "/proc/self/mem"], platform="posix", setup=needs("/proc/self/mem"),
         status=2, stdout=report('! cannot read configuration file: "/proc/self/mem"')),
]
