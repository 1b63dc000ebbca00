#!/usr/bin/env python3
"""Writes a large synthetic nodelist, the same bytes for the same seed.

usage: make_nodelist.py LINES OUTPUT [SEED]

Zones hold regions, regions hold nets, nets hold hubs and nodes, as in a real list. Most
nodes carry IBN with a host in one of the usual forms (IBN:host, IBN with INA:host, IBN:port
with INA:host, an IPv4 INA, a bracketed IPv6 IBN); a share have no IBN, some are Hold,
Down or Pvt. Lines end in CR LF and the file ends with a SUB, like a published list, and
the first line carries the list's CRC, so that a run checks it as it would a real one.
"""

import binascii
import random
import sys


def main() -> int:
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    total = int(sys.argv[1])
    output = sys.argv[2]
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    lines = []
    written = 0
    zone = 0
    crc = 0  # CRC-16/XMODEM of everything after the first line, up to the SUB
    with open(output, "wb") as f:
        def flush() -> None:
            nonlocal crc
            chunk = ("\r\n".join(lines) + "\r\n").encode("ascii")
            f.write(chunk)
            crc = binascii.crc_hqx(chunk, crc)
            lines.clear()

        def emit(line: str) -> None:
            nonlocal written
            lines.append(line)
            written += 1
            if len(lines) >= 10000:
                flush()

        def flags(number: int) -> str:
            kind = rng.random()
            host = f"bbs{number}.n{rng.randrange(1, 9999)}.example.org"
            if kind < 0.15:
                return "CM,XA,V34,INA:" + host          # no IBN
            if kind < 0.45:
                return "CM,IBN,INA:" + host
            if kind < 0.65:
                return "CM,IBN:" + host
            if kind < 0.80:
                return f"CM,INA:{host},IBN:{rng.choice([24555, 24554, 443, 8080])}"
            if kind < 0.92:
                ip = ".".join(str(rng.randrange(1, 255)) for _ in range(4))
                return f"CM,INA:{ip},IBN"
            return f"CM,IBN:[2001:db8::{rng.randrange(1, 65535):x}]:24555"

        def system(keyword: str, number: int) -> str:
            return (f"{keyword},{number},Node_{number}_BBS,Some_City,Sysop_{number},"
                    f"-Unpublished-,300,{flags(number)}")

        title = b";A Synthetic Nodelist for benchmarks -- Day number 001 : "
        f.write(title + b"00000\r\n")
        written += 1
        while written < total:
            zone += 1
            emit(system("Zone", zone))
            for region in range(zone * 10, zone * 10 + 10):
                if written >= total:
                    break
                emit(system("Region", region))
                for net_index in range(40):
                    if written >= total:
                        break
                    net = region * 100 + net_index
                    emit(system("Host", net))
                    for number in range(1, rng.randrange(50, 400)):
                        if written >= total:
                            break
                        roll = rng.random()
                        keyword = ("Hub" if number % 50 == 1 else "Hold" if roll < 0.03
                                   else "Down" if roll < 0.05 else "Pvt" if roll < 0.10 else "")
                        emit(system(keyword, number))
        if lines:
            flush()
        f.write(b"\x1a")
        f.seek(len(title))
        f.write(b"%05d" % crc)
    return 0


if __name__ == "__main__":
    sys.exit(main())
