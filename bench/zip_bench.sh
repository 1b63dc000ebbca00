#!/usr/bin/env bash
# Reading a list from its ZIP archive against reading the same list as text: the
# synthetic nodelist of bench/make_nodelist.py, 1,000,000 lines (zones, regions, nets,
# hubs, nodes; most with IBN and a host), the whole conversion run from each. Targets:
# from the archive at most 1.3 times the time from the text, and peak memory at most 1 MB
# above it.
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

python3 - "$work" "$PWD/build/bench/vantrope" "$runs" "$PWD/bench/make_nodelist.py" <<'PYTHON'
import os, statistics, subprocess, sys, time, zipfile

work, program, runs, make_nodelist = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
LINES = 1_000_000

text_path = os.path.join(work, "NODELIST.365")
zip_path = os.path.join(work, "NODELIST.Z65")
started = time.monotonic()
# The list nodelist_bench.sh converts: the same generator, the same seed.
subprocess.run([sys.executable, make_nodelist, str(LINES), text_path], check=True)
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
