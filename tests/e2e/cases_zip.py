"""Lists packed in archives: ZIP archives are read through their list member, other
archive kinds and archives that cannot be read safely are refused with a warning.

Each real list runs once as plain text, where its report must hold no warning: the CRC in
its first line checks. Its other forms must then give exactly the same console report and
node file (the text cases come first and leave their results for the others to compare
with): the text with its line breaks changed to LF and to CR LF, as a text file and as a
ZIP member stored and deflated, and the list on standard input."""

import io
import os
import re
import struct
import sys
import zipfile
import zlib

from harness import NO_LIST_READ, Case, real_data, report, totals

CONFIG = "NODEFILE out.txt\nFORMAT %address% %domain% %hostname%\n"
# Every host source on, so that each real list gives many nodes to compare (net5020.ndl
# gives its hosts only as system names, pnt5020.ndl mostly none at all).
HOST_SOURCES = "ADDRESSINPHONE\nADDRESSINIPFLAG\nADDRESSINSYSTEM\n"
NODELIST_CONFIG = CONFIG + HOST_SOURCES + "NODELIST list fidonet 2\n"
POINTLIST_CONFIG = CONFIG + "ADDRESSINSYSTEMPNT\nUSEASTERISKSPNT\nPOINTLIST list fidonet\n"

# A small list of two nodes with hosts, for the refusals: read as it should be, it gives
# both nodes, so a refusal that still read something would show.
SMALL_LIST = (b";A small list\r\n"
              b"Zone,2,Zone_2,Somewhere,Op,000-0-0-0-0,300,IBN:z2.example.org\r\n"
              b",5,Sys,City,Op,000-0-0-0-0,300,IBN:bbs.example.org\r\n")
SMALL_NODES = b"2:2/0 fidonet z2.example.org\r\n2:2/5 fidonet bbs.example.org\r\n"
SMALL_REPORT = report('* parsing nodelist  : "list" [2]', *totals(2, 0, 0, 2))

REAL_NODELISTS = ["nodelist", "nodelist.002", "FSXNET.220", "tqwnet.233", "net5020.ndl"]
REAL_POINTLISTS = ["pnt5020.ndl"]


# --- archives ------------------------------------------------------------------------

class _Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek in, so that it writes data descriptors."""

    def __init__(self):
        self.buffer = bytearray()

    def writable(self):
        return True

    def write(self, data):
        self.buffer += data
        return len(data)


def make_zip(members, method=zipfile.ZIP_DEFLATED, streamed=False, force_zip64=False):
    """An archive of (name, bytes) members; a name ending in "/" is a folder."""
    target = _Unseekable() if streamed else io.BytesIO()
    with zipfile.ZipFile(target, "w", compression=method) as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, date_time=(2025, 6, 27, 12, 0, 0))
            info.compress_type = method
            if force_zip64:
                with archive.open(info, "w", force_zip64=True) as member:
                    member.write(data)
            else:
                archive.writestr(info, data)
    return bytes(target.buffer) if streamed else target.getvalue()


def raw_zip(name, data, packed, method=8):
    """A one-member archive holding packed as the data of name, built field by field."""
    name = name.encode()
    crc = zlib.crc32(data)
    common = struct.pack("<HHHHHIII", 20, 0, method, 0, 0x5821, crc, len(packed), len(data))
    local = b"PK\3\4" + common + struct.pack("<HH", len(name), 0) + name
    central = (b"PK\1\2" + struct.pack("<H", 0x031E) + common +
               struct.pack("<HHHHHII", len(name), 0, 0, 0, 0, 0, 0) + name)
    directory_offset = len(local) + len(packed)
    end = b"PK\5\6" + struct.pack("<HHHHIIH", 0, 0, 1, 1, len(central), directory_offset, 0)
    return local + packed + central + end


def records(archive):
    """Where the central entries and the local headers of a well-formed archive begin
    (found through the directory, since a signature may also occur inside packed data)."""
    end = archive.rindex(b"PK\5\6")
    count, _, offset = struct.unpack_from("<HII", archive, end + 10)
    central, local = [], []
    for _ in range(count):
        central.append(offset)
        local.append(struct.unpack_from("<I", archive, offset + 42)[0])
        name, extra, comment = struct.unpack_from("<HHH", archive, offset + 28)
        offset += 46 + name + extra + comment
    return central, local, end


def patch(archive, fields):
    """Sets fields, given as (record offset, field offset, struct format, value)."""
    data = bytearray(archive)
    for record, offset, fmt, value in fields:
        struct.pack_into(fmt, data, record + offset, value)
    return bytes(data)


def encrypted(archive):
    central, local, _ = records(archive)
    return patch(archive, [(central[0], 8, "<H", 1), (local[0], 6, "<H", 1)])


def central_size_zip64(archive):
    central, _, _ = records(archive)
    return patch(archive, [(central[0], 24, "<I", 0xFFFFFFFF)])


def directory_cut_short(archive):
    _, _, end = records(archive)
    return archive[:end - 12] + archive[end:]


def end_record_missing(archive):
    _, _, end = records(archive)
    return archive[:end + 10]


def wrong_crc(archive):
    central, _, _ = records(archive)
    (crc,) = struct.unpack_from("<I", archive, central[0] + 16)
    return patch(archive, [(central[0], 16, "<I", crc ^ 0x00010000)])


def deflate_in_halves(first, second):
    """Raw deflate data whose second half starts on a byte boundary after a full flush,
    and the offset where it starts."""
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    head = packer.compress(first) + packer.flush(zlib.Z_FULL_FLUSH)
    return head + packer.compress(second) + packer.flush(), len(head)


# --- comparing with the plain text -----------------------------------------------------

_text_runs = {}


def _nodes_offered(stdout):
    line = next(line for line in stdout.split(b"\r\n") if line.startswith(b"* parsing"))
    return int(line[line.rindex(b"[") + 1:-1])


def remember(key, need_nodes=True, clean=False):
    """Keeps the report and node file of a text run; with clean, its report must hold no
    warning (so no bad CRC either)."""
    def check(result):
        if need_nodes:
            assert _nodes_offered(result.stdout) > 0, "the text gave no nodes to compare with"
        if clean:
            assert b"\r\n?" not in result.stdout, f"a warning in {result.stdout!r}"
        _text_runs[key] = (result.stdout, result.file("out.txt"))
    return check


def with_warning(stdout, path):
    """The report with the cannot-read warning after the list's progress line, in place
    of a bad-CRC line: a list not read to its end never gets one."""
    lines = [line for line in stdout.split(b"\r\n") if not line.startswith(b"? bad CRC")]
    at = next(i for i, line in enumerate(lines) if line.startswith(b"* parsing")) + 1
    lines.insert(at, b'? cannot read "' + path + b'" to its end')
    return b"\r\n".join(lines)


def same_as(key, path=b"list", warning=False):
    """The report and node file of the text run of key, the list's path shown as path."""
    def check(result):
        assert key in _text_runs, f"the plain text case for {key} did not run"
        stdout, nodes = _text_runs[key]
        stdout = stdout.replace(b'"list"', b'"' + path + b'"')
        if warning:
            stdout = with_warning(stdout, path)
        assert result.stdout == stdout, f"report\n{result.stdout!r}\nexpected\n{stdout!r}"
        assert result.file("out.txt") == nodes, "node file differs from the text's"
    return check


def write(name, make):
    """A setup that writes make() (called in the case, so that missing real data skips
    only the cases that need it) into the folder as name."""
    def setup(folder):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(make())
    return setup


# --- cases ---------------------------------------------------------------------------

def line_breaks(data, line_break):
    """The list with every line break (CR LF, LF or a lone CR) changed to line_break."""
    return re.sub(rb"\r\n|\r|\n", line_break, data)


# Runs the program with the folder's file "list" as its standard input.
STDIN_FROM_LIST = [sys.executable, "-c",
                   "import os, sys; os.dup2(os.open('list', os.O_RDONLY), 0); "
                   "os.execvp(sys.argv[1], sys.argv[1:])"]


def real_list_cases():
    cases = []
    for names, config in ((REAL_NODELISTS, NODELIST_CONFIG), (REAL_POINTLISTS, POINTLIST_CONFIG)):
        for name in names:
            # The points take part only once hosts can come from the asterisk switch.
            need_nodes = names is REAL_NODELISTS
            member = name.upper()
            cases.append(Case(f"{name} as text: its CRC checks", files={"vantrope.cfg": config},
                              setup=write("list", lambda name=name: real_data(name)),
                              check=remember(name, need_nodes, clean=True)))
            forms = (("", None), (" with LF line breaks", b"\n"),
                     (" with CR LF line breaks", b"\r\n"))
            for form, line_break in forms:
                def data(name=name, line_break=line_break):
                    text = real_data(name)
                    return text if line_break is None else line_breaks(text, line_break)
                if line_break is not None:
                    cases.append(Case(f"{name}{form} as text gives what it gives as stored",
                                      files={"vantrope.cfg": config},
                                      setup=write("list", data), check=same_as(name)))
                cases += [
                    Case(f"{name}{form} deflated in a ZIP archive gives what its text gives",
                         files={"vantrope.cfg": config},
                         setup=write("list", lambda data=data, member=member:
                                     make_zip([(member, data())])),
                         check=same_as(name)),
                    Case(f"{name}{form} stored in a ZIP archive gives what its text gives",
                         files={"vantrope.cfg": config},
                         setup=write("list", lambda data=data, member=member:
                                     make_zip([(member, data())], zipfile.ZIP_STORED)),
                         check=same_as(name)),
                ]
            # A list on standard input has an empty name, and so (the name being the first
            # value of its line) no domain and no default zone: its text runs the same way.
            bare = re.sub(r"(NODELIST|POINTLIST) list .*", r"\1 list", config)
            cases += [
                Case(f"{name} as text without domain and zone",
                     files={"vantrope.cfg": bare},
                     setup=write("list", lambda name=name: real_data(name)),
                     check=remember(name + " bare", need_nodes, clean=True)),
                Case(f"{name} on standard input gives what its text gives",
                     files={"vantrope.cfg": bare.replace(" list", "")},
                     setup=write("list", lambda name=name: real_data(name)),
                     wrapper=STDIN_FROM_LIST, check=same_as(name + " bare", path=b"")),
            ]
    return cases


def newer_archive_beside_the_text(folder):
    write("NODELIST.178", lambda: real_data("nodelist"))(folder)
    write("NODELIST.Z78", lambda: make_zip([("NODELIST.178", real_data("nodelist"))]))(folder)
    os.utime(os.path.join(folder, "NODELIST.178"), (1751000000, 1751000000))
    os.utime(os.path.join(folder, "NODELIST.Z78"), (1751100000, 1751100000))


FIRST_HALF_LINES = 3500  # of nodelist.002's 7078


def first_half():
    text = real_data("nodelist.002")
    cut = 0
    for _ in range(FIRST_HALF_LINES):
        cut = text.index(b"\r\n", cut) + 2
    return text[:cut], text[cut:]


def damaged_second_half():
    first, second = first_half()
    packed, second_start = deflate_in_halves(first, second)
    packed = bytearray(packed)
    packed[second_start] |= 0x06  # block type 3, which does not exist
    return raw_zip("NODELIST.002", first + second, bytes(packed))


COMPARED_CASES = real_list_cases() + [
    Case("a pattern takes the newer archive and reads the same nodes as its text",
         files={"vantrope.cfg": CONFIG + HOST_SOURCES + "NODELIST NODELIST.* fidonet 2\n"},
         setup=newer_archive_beside_the_text,
         check=same_as("nodelist", path=b"NODELIST.Z78")),
    Case("the list is taken, not the FILE_ID.DIZ beside it",
         files={"vantrope.cfg": NODELIST_CONFIG},
         setup=write("list", lambda: make_zip([
             ("FILE_ID.DIZ", b"FidoNet nodelist for day 178\r\n"),
             ("NODELIST.178", real_data("nodelist")),
             ("NODELIST.TXT", b";A a short note\r\n")])),
         check=same_as("nodelist")),
    Case("a member written with a data descriptor is read by the central directory's sizes",
         files={"vantrope.cfg": NODELIST_CONFIG},
         setup=write("list", lambda: make_zip([("NODELIST.178", real_data("nodelist"))],
                                              streamed=True)),
         check=same_as("nodelist")),
    Case("a wrong CRC-32 keeps every node and warns after the count",
         files={"vantrope.cfg": NODELIST_CONFIG},
         setup=write("list", lambda: wrong_crc(
             make_zip([("NODELIST.002", real_data("nodelist.002"))]))),
         check=same_as("nodelist.002", warning=True)),
    Case("the first half of nodelist.002 as text",
         files={"vantrope.cfg": NODELIST_CONFIG},
         setup=write("list", lambda: first_half()[0]),
         check=remember("first half")),
    Case("damaged deflate data keeps the nodes before the damage and warns",
         files={"vantrope.cfg": NODELIST_CONFIG},
         setup=write("list", damaged_second_half),
         check=same_as("first half", warning=True)),
]


def refused(kind="nodelist", path="list"):
    """The report of a run whose one list is refused: no list read, so no node file."""
    return report(f'? cannot unpack {kind}: "{path}"', *totals(0, 0, 0, 0), NO_LIST_READ)


REFUSALS = [
    ("an empty archive", make_zip([])),
    ("an archive of folders only", make_zip([("NODELIST/", b""), ("NODELIST/OLD/", b"")])),
    ("bzip2", make_zip([("NODELIST.178", SMALL_LIST)], zipfile.ZIP_BZIP2)),
    ("LZMA", make_zip([("NODELIST.178", SMALL_LIST)], zipfile.ZIP_LZMA)),
    ("an encrypted member", encrypted(make_zip([("NODELIST.178", SMALL_LIST)],
                                               zipfile.ZIP_STORED))),
    ("a ZIP64 local header", make_zip([("NODELIST.178", SMALL_LIST)], force_zip64=True)),
    ("a ZIP64 size in the central directory",
     central_size_zip64(make_zip([("NODELIST.178", SMALL_LIST)]))),
    ("a central directory cut short",
     directory_cut_short(make_zip([("FILE_ID.DIZ", b"x"), ("NODELIST.178", SMALL_LIST)]))),
    ("no end of central directory record",
     end_record_missing(make_zip([("NODELIST.178", SMALL_LIST)]))),
    # The other packers: what follows the signature would read as list lines.
    ("ARC", b"\x1a\x08NODELIST.178\0\r\n" + SMALL_LIST),
    ("ARJ", b"\x60\xea\x29\x00\r\n" + SMALL_LIST),
    ("LZH", b"\x25\xc1-lh5-\r\n" + SMALL_LIST),
    ("RAR", b"Rar!\x1a\x07\x00\r\n" + SMALL_LIST),
]

REFUSAL_CASES = [
    Case(f"{description}: cannot unpack, nothing read",
         files={"vantrope.cfg": NODELIST_CONFIG, "list": archive},
         stdout=refused(), status=5, absent=["out.txt"])
    for description, archive in REFUSALS
]

OTHER_CASES = [
    Case("the small list zipped gives its two nodes",
         files={"vantrope.cfg": NODELIST_CONFIG,
                "list": make_zip([("NODELIST.178", SMALL_LIST)])},
         stdout=SMALL_REPORT, outputs={"out.txt": SMALL_NODES}),
    Case("an ARC start that is no ARC method is read as text",
         files={"vantrope.cfg": NODELIST_CONFIG, "list": b"\x1a\x15" + SMALL_LIST},
         stdout=report('* parsing nodelist  : "list" [0]', *totals(0, 0, 0, 0)),
         outputs={"out.txt": b""}),
    Case("a pointlist archive that cannot be unpacked says pointlist",
         files={"vantrope.cfg": POINTLIST_CONFIG,
                "list": make_zip([("PNT5020.NDL", SMALL_LIST)], zipfile.ZIP_BZIP2)},
         stdout=refused("pointlist"), status=5, absent=["out.txt"]),
    Case("after a refused archive the next list is read",
         files={"vantrope.cfg": CONFIG + "NODELIST list.arj fidonet 2\nNODELIST list fidonet 2\n",
                "list.arj": b"\x60\xea" + SMALL_LIST, "list": SMALL_LIST},
         stdout=report('? cannot unpack nodelist: "list.arj"', '* parsing nodelist  : "list" [2]',
                       *totals(2, 0, 0, 2)),
         outputs={"out.txt": SMALL_NODES}),
    Case("a ZIP archive on standard input is refused",
         files={"vantrope.cfg": CONFIG + "NODELIST\n"},
         stdin=make_zip([("NODELIST.178", SMALL_LIST)]),
         stdout=refused(path=""), status=5, absent=["out.txt"]),
    Case("an ARJ archive on standard input is refused",
         files={"vantrope.cfg": CONFIG + "NODELIST\n"},
         stdin=b"\x60\xea" + SMALL_LIST,
         stdout=refused(path=""), status=5, absent=["out.txt"]),
    Case("text on standard input loses no byte to the look at its start",
         files={"vantrope.cfg": CONFIG + "NODELIST\n"},
         stdin=b",5,S,C,O,000-0-0-0-0,300,IBN:bbs.example.org\r\n",
         stdout=report('* parsing nodelist  : "" [1]', *totals(1, 0, 0, 1)),
         outputs={"out.txt": b"0:0/5  bbs.example.org\r\n"}),
]

CASES = COMPARED_CASES + REFUSAL_CASES + OTHER_CASES
