"""The pointlist reader: Boss lines, point lines and the addresses built from them."""

from harness import NO_LIST_READ, Case, crlf, report, totals


def config(*lines: str) -> str:
    return ("NODEFILE points.txt\nFORMAT %address% %domain% %hostname%\n"
            + "".join(line + "\n" for line in lines))


def point(keyword: str, number: str, host: str = "p.example.org") -> str:
    return f"{keyword},{number},Point_Station,Somewhere,Some_Sysop,-Unpublished-,300,IBN:{host}\r\n"


def progress(path: str, count: int) -> str:
    return f'* parsing pointlist : "{path}" [{count}]'


POINTS = (
    point("", "3", "early.example.org")       # before any Boss line: passed over
    + "Boss,1:234/5\r\n"
    + point("", "7", "seven.example.org")     # 1:234/5.7
    + point("Point", "8", "eight.example.org")
    + point("Hold", "9", "hold.example.org")  # Hold and Down are ordinary point lines
    + point("Down", "10", "down.example.org")
    + point("Pvt", "11", "pvt.example.org")
    + "; Boss,9:9/9 in a comment\r\n"
    + point("BOSS", "2:5020/1", "caps.example.org")  # a point line, point "2:5020/1": passed over
    + "Boss,2:5020/100\r\n"
    + point("", "1", "one.example.org")       # 2:5020/100.1
    + "Bossy\r\n"                            # Boss without a comma: no boss address
    + point("", "4", "four.example.org")      # passed over
)

CASES = [
    Case("points take the address of the Boss line above them",
         files={"vantrope.cfg": config("POINTLIST points.lst fidonet"), "points.lst": POINTS},
         stdout=report(progress("points.lst", 6), *totals(6, 0, 0, 6)),
         outputs={"points.txt": crlf(
             "1:234/5.7 fidonet seven.example.org",
             "1:234/5.8 fidonet eight.example.org",
             "1:234/5.9 fidonet hold.example.org",
             "1:234/5.10 fidonet down.example.org",
             "1:234/5.11 fidonet pvt.example.org",
             "2:5020/100.1 fidonet one.example.org")}),
    Case("a pointlist's domain is all the rest of its line, blanks included",
         files={"vantrope.cfg": config("POINTLIST points.lst fido  net"),
                "points.lst": "Boss,2:250/100\r\n" + point("", "1")},
         stdout=report(progress("points.lst", 1), *totals(1, 0, 0, 1)),
         outputs={"points.txt": crlf("2:250/100.1 fido  net p.example.org")}),
    Case("a point read before its boss node still sorts after it",
         files={"vantrope.cfg": config("POINTLIST points.lst fidonet",
                                       "NODELIST nodes.lst fidonet 2"),
                "points.lst": "Boss,2:250/100\r\n" + point("", "1"),
                "nodes.lst": "Host,250,x,x,x,x,300,CM\r\n,100,x,x,x,x,300,IBN:boss.example.org\r\n"},
         stdout=report(progress("points.lst", 1), '* parsing nodelist  : "nodes.lst" [1]',
                       *totals(2, 0, 0, 2)),
         outputs={"points.txt": crlf("2:250/100 fidonet boss.example.org",
                                     "2:250/100.1 fidonet p.example.org")}),
    Case("a pointlist whose boss address carries a blank offers none of its points",
         files={"vantrope.cfg": config("POINTLIST points.lst fidonet"),
                "points.lst": "Boss,2:250/1 x\r\n" + point("", "1")
                              + "Boss,2:250/2\r\n" + point("", "1") + point("", "2 x")},
         stdout=report(progress("points.lst", 1), *totals(1, 0, 0, 1)),
         outputs={"points.txt": crlf("2:250/2.1 fidonet p.example.org")}),
    Case("a pointlist that cannot be opened has its own warning",
         files={"vantrope.cfg": config("POINTLIST missing.lst fidonet")},
         stdout=report('? cannot open pointlist: "missing.lst"', *totals(0, 0, 0, 0),
                       NO_LIST_READ),
         status=5, absent=["points.txt"]),
    Case("a pointlist pattern that matches nothing has the shared cannot-find warning",
         files={"vantrope.cfg": config("POINTLIST pnt*.lst fidonet")},
         stdout=report('? cannot find "pnt*.lst" in ""', *totals(0, 0, 0, 0), NO_LIST_READ),
         status=5, absent=["points.txt"]),
]
