#!/usr/bin/env bash
# Reading a list from its ZIP archive against reading the same list as text: a
# synthetic nodelist of 1,000,000 lines (zones, regions, nets, hubs, nodes; most with IBN
# and a host), the whole conversion run from each. Targets: from the archive at most 1.3
# times the time from the text, and peak memory at most 1 MB above it.
#
# usage: bench/zip_bench.sh [runs]   (builds the release preset "bench" first)
#    or: cmake --build --preset bench --target zip_bench
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"

# The build target zip_bench has built the program already.
if [ -z "${VANTROPE_BENCH_BUILT:-}" ]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target vantrope >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$PWD/build/bench/vantrope" "$runs" <<'PYTHON'
import os, random, statistics, subprocess, sys, time, zipfile

work, program, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
LINES = 1_000_000

def generate(path):
    rng = random.Random(20250627)  # the same list on every run
    count = 0
    with open(path, "wb") as f:
        out = []
        def line(text):
            nonlocal count
            out.append(text)
            count += 1
            if len(out) >= 10000:
                f.write(b"".join(out))
                out.clear()
        line(b";A Synthetic nodelist for the archive benchmark\r\n")
        zone = 0
        while count < LINES:
            zone += 1
            line(b"Zone,%d,Zone_%d_Coordinator,Somewhere,Op_Zone,000-0-0-0-0,300,CM,IBN:z%d.example.net\r\n"
                 % (zone, zone, zone))
            for region in range(10 * zone, 10 * zone + 10):
                line(b"Region,%d,Region_%d,Somewhere,Op,000-0-0-0-0,300,CM,IBN\r\n" % (region, region))
                for net in range(100 * region, 100 * region + 100):
                    line(b"Host,%d,Net_%d,City,Op,000-0-0-0-0,300,CM,IBN:net%d.example.org\r\n"
                         % (net, net, net))
                    for node in range(1, 1 + rng.randint(60, 140)):
                        kind = rng.random()
                        keyword = (b"Hub" if node % 20 == 1 else b"Pvt" if kind < 0.03 else
                                   b"Hold" if kind < 0.04 else b"Down" if kind < 0.05 else b"")
                        flag = rng.random()
                        if flag < 0.75:
                            host = b",IBN:bbs%d.n%d.%s.example.org" % (
                                node, net, rng.choice([b"fido", b"net", b"bbs", b"mail"]))
                        elif flag < 0.85:
                            host = b",IBN,INA:%d.%d.%d.%d" % (rng.randint(1, 223), rng.randint(0, 255),
                                                             rng.randint(0, 255), rng.randint(1, 254))
                        elif flag < 0.9:
                            host = b",IBN"
                        else:
                            host = b",XA,V34"
                        line(b"%s,%d,System_%d_%d,City_%d,Sysop_Name,000-0-0-0-0,33600,CM,XA%s\r\n"
                             % (keyword, node, net, node, rng.randint(1, 999), host))
                        if count >= LINES:
                            break
                    if count >= LINES:
                        break
                if count >= LINES:
                    break
        f.write(b"".join(out))
        f.write(b"\x1a")

text_path = os.path.join(work, "NODELIST.365")
zip_path = os.path.join(work, "NODELIST.Z65")
started = time.monotonic()
generate(text_path)
with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as archive:
    archive.write(text_path, "NODELIST.365")
print(f"list: {LINES} lines, {os.path.getsize(text_path):,} bytes as text, "
      f"{os.path.getsize(zip_path):,} bytes deflated (made in {time.monotonic() - started:.1f} s)")

for name in ("text", "zip"):
    list_name = "NODELIST.365" if name == "text" else "NODELIST.Z65"
    with open(os.path.join(work, f"{name}.cfg"), "w") as f:
        f.write(f"NODEFILE {name}.out\nFORMAT node %address%@%domain% %hostname% -\n"
                f"NODELIST {list_name} fidonet 1\n")

def run(name):
    """Wall time and peak resident memory (KiB) of one whole run."""
    started = time.monotonic()
    child = subprocess.Popen([program, "-c", f"{name}.cfg"], cwd=work, stdout=subprocess.PIPE)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.monotonic() - started
    if status != 0:
        sys.exit(f"{name} run failed with status {status}: {output!r}")
    return elapsed, usage.ru_maxrss, output

results = {"text": [], "zip": []}
reports = {}
run("text"); run("zip")  # warm the page cache
for _ in range(runs):
    for name in ("text", "zip"):
        elapsed, rss, output = run(name)
        results[name].append((elapsed, rss))
        reports[name] = output.replace(b"NODELIST.Z65", b"NODELIST.365")

if reports["text"] != reports["zip"]:
    sys.exit("the archive's report differs from the text's")
with open(os.path.join(work, "text.out"), "rb") as a, open(os.path.join(work, "zip.out"), "rb") as b:
    if a.read() != b.read():
        sys.exit("the archive's node file differs from the text's")

summary = {}
for name, values in results.items():
    times = [t for t, _ in values]
    summary[name] = (statistics.median(times), min(times), max(rss for _, rss in values))
    print(f"{name:>4}: median {summary[name][0]:.3f} s, best {summary[name][1]:.3f} s, "
          f"peak RSS {summary[name][2]:,} KiB ({runs} runs)")
ratio = summary["zip"][0] / summary["text"][0]
extra = summary["zip"][2] - summary["text"][2]
print(f"zip/text time: {ratio:.3f} (target <= 1.3); extra peak memory: {extra:+,} KiB "
      f"(target <= 1024); nproc {len(os.sched_getaffinity(0))}")
print("report of the archive run:")
print(reports["zip"].decode("latin-1").rstrip())
sys.exit(0 if ratio <= 1.3 and extra <= 1024 else 1)
PYTHON
