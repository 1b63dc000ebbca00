"""Windows only: names in the ANSI code page and outside it, on three code pages. A name
the code page lacks ("Łódź" on 1252 and 1251) reaches the program as a look-alike; the
file it opens is still the one the user named (-c) or the search found (a pattern), never
the look-alike beside it. On code page 932 the second byte of "表" (95 5C) is no
backslash: NODELISTPATH gets its separator, and a pattern's folder part is not cut there.

Wine takes its code pages from the locale (1252 for C.UTF-8) and reads Unix file names as
UTF-8 in each of these. The locales other than C.UTF-8 are made by .ci/windows.sh with
localedef, in the folder that VANTROPE_WINE_LOCALES names; without them those rows are
skipped."""

import os

import harness
from harness import Case, Skip, report, totals

W = "windows"
T = 1_592_222_400  # 2020-06-15 12:00:00 UTC, an even second

# (locale, code page, the name, the look-alike the code page shows it as, or None where
# the code page has the name)
ROWS = [
    ("C.UTF-8", "cp1252", "\u0141\u00f3d\u017a", "L\u00f3dz"),  # Łódź beside Lódz
    ("ru_RU.UTF-8", "cp1251", "\u0141\u00f3d\u017a", "Lodz"),
    ("ru_RU.UTF-8", "cp1251", "\u041c\u043e\u0441\u043a\u0432\u0430", None),  # Москва
    ("ja_JP.UTF-8", "cp932", "\u8868", None),  # 表: 95 5C
]


def nodelist(node: int) -> bytes:
    return ("Zone,2,Zone_2,Here,Sysop,-Unpublished-,300\r\n"
            f",{node},Sys,Here,Sysop,-Unpublished-,300,IBN:f{node}.example\r\n").encode()


def lines(*texts: bytes) -> bytes:
    return b"".join(text + b"\r\n" for text in texts)


def config(*settings: bytes) -> bytes:
    return lines(b"NODEFILE out.txt", b"FORMAT %address% %hostname%", *settings)


def read_node(shown: bytes, node: int) -> dict:
    """A run that reads the one node of the list it shows as shown."""
    stdout = report() + lines(b'* parsing nodelist  : "' + shown + b'" [1]',
                              *(text.encode() for text in totals(1, 0, 0, 1)))
    return dict(stdout=stdout, outputs={"out.txt": lines(f"2:2/{node} f{node}.example".encode())})


def environment(locale: str) -> dict:
    if locale == "C.UTF-8":
        return {"LC_ALL": locale}
    folder = os.environ.get("VANTROPE_WINE_LOCALES", "")
    if not folder or not os.path.isdir(os.path.join(folder, locale)):
        return {"LC_ALL": locale, "VANTROPE_MISSING_LOCALE": "1"}
    return {"LC_ALL": locale, "LOCPATH": folder}


def needs_locale(env: dict):
    def setup(folder: str) -> None:
        if not harness.emulator:
            raise Skip("the code page is set through Wine's locale")
        if env.get("VANTROPE_MISSING_LOCALE"):
            raise Skip(f"no {env['LC_ALL']} locale in VANTROPE_WINE_LOCALES")
    return setup


def cases_for(locale: str, code_page: str, name: str, look_alike):
    env = environment(locale)
    setup = needs_locale(env)
    label = f"{code_page} {name}" + (f" beside {look_alike}" if look_alike else "")
    in_code_page = look_alike is None
    shown = (name if in_code_page else look_alike).encode(code_page)
    beside = {} if in_code_page else {look_alike: 2}

    # -c: the configuration in the folder named, not in its look-alike.
    files = {f"{name}/vantrope.cfg": config(b"NODELIST nodelist fidonet 2"), "nodelist": nodelist(1)}
    for other, node in beside.items():
        files[f"{other}/vantrope.cfg"] = config(b"NODELIST other fidonet 2")
        files["other"] = nodelist(node)
    yield Case(f"{label}: -c opens the configuration in the folder named", platform=W,
               files=files, args=["-c", name + "\\vantrope.cfg"], env=env, setup=setup,
               **read_node(b"nodelist", 1))

    # A pattern: the newest match is opened by its own name, and shown in the code page.
    # Where the code page has the name, the pattern holds it, so that its folder part is
    # looked for in it.
    files = {"vantrope.cfg": config(b"NODELIST " + (shown if in_code_page else b"") +
                                    b"*nodelist fidonet 2"),
             f"{name}nodelist": nodelist(1)}
    mtimes = {f"{name}nodelist": T + 2}
    for other, node in beside.items():
        files[f"{other}nodelist"] = nodelist(node)
        mtimes[f"{other}nodelist"] = T
    yield Case(f"{label}: a pattern's newest match is the file read", platform=W, files=files,
               mtimes=mtimes, env={**env, "TZ": "UTC"}, setup=setup,
               **read_node(shown + b"nodelist", 1))

    # NODELISTPATH, where the configuration can name the folder (its bytes are in the code
    # page): it gets a backslash, and a pattern below it finds its list.
    if in_code_page:
        files = {"vantrope.cfg": config(b"NODELISTPATH " + shown, b"NODELIST node* fidonet 2"),
                 f"{name}/nodelist": nodelist(1)}
        yield Case(f"{label}: NODELISTPATH gets its backslash", platform=W, files=files, env=env,
                   setup=setup, **read_node(shown + b"\\nodelist", 1))


CASES = [case for row in ROWS for case in cases_for(*row)]
