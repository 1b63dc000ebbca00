#!/usr/bin/env bash
# The speed and memory targets of whole runs, each measured as a ratio to
# `cat LISTS > /dev/null` in the same run (bench/ratio_bench.py): a 1,000,000-line list on
# every core and pinned to two, the same at 4,000,000 lines (time per line and peak memory
# against the node file), and the real lists of tests/data/real. Prints the core count.
#
# usage: bench/targets_bench.sh [PAIRS]      (default 9 pairs of runs per figure)
# With BASELINE=path/to/another/vantrope, that build runs in every round too and each figure
# also gives the time against it (say, the build of the commit before a change).
# Needs a release build: cmake --preset bench && cmake --build --preset bench
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pairs=${1:-9}
program="$root/build/bench/vantrope"
[ -x "$program" ] || { echo "build first: cmake --preset bench && cmake --build --preset bench"; exit 2; }
baseline=()
[ -n "${BASELINE:-}" ] && baseline=(--baseline "$BASELINE")
ratio() { python3 "$root/bench/ratio_bench.py" "$program" "$@" "${baseline[@]}"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for lines in 1000000 4000000; do
  mkdir "$work/$lines"
  python3 "$root/bench/make_nodelist.py" "$lines" "$work/$lines/nodelist.001"
  printf 'NODELIST nodelist.001 fidonet 2\nNODEFILE nodes.inc\nFORMAT node %%address%%@%%domain%% %%hostname%% -\n' \
    > "$work/$lines/vantrope.cfg"
done
mkdir "$work/real"
cp "$root/tests/data/real/nodelist.002" "$root/tests/data/real/pnt5020.ndl" "$work/real/"
printf 'NODELIST nodelist.002 fidonet 2\nPOINTLIST pnt5020.ndl fidonet\nNODEFILE nodes.inc\nFORMAT node %%address%%@%%domain%% %%hostname%% -\n' \
  > "$work/real/vantrope.cfg"

echo "== 1,000,000 lines, every core (target: at most 8x cat)"
ratio "$work/1000000" "$pairs" | tee "$work/one.txt"
echo "== the same, parsed on one thread (VANTROPE_THREADS=1)"
ratio "$work/1000000" "$pairs" --env "VANTROPE_THREADS=1"
echo "== 1,000,000 lines, pinned to two cores (target: at most 12x cat)"
ratio "$work/1000000" "$pairs" --cores 0,1
echo "== 1,000,000 lines, pinned to one core (no slower than the single-thread build)"
ratio "$work/1000000" "$pairs" --cores 0
echo "== 4,000,000 lines (targets: 4M/1M at most 4.2; peak RSS at most 1.2x node file + 16 MiB)"
ratio "$work/4000000" "$(( (pairs + 2) / 3 ))" | tee "$work/four.txt"
node_file=$(stat -c %s "$work/4000000/nodes.inc")
one=$(sed -n 's/.*vantrope \([0-9.]*\) ms.*/\1/p' "$work/one.txt")
four=$(sed -n 's/.*vantrope \([0-9.]*\) ms.*/\1/p' "$work/four.txt")
rss=$(sed -n 's/.*peak RSS \([0-9.]*\) MiB.*/\1/p' "$work/four.txt")
awk -v one="$one" -v four="$four" -v rss="$rss" -v bytes="$node_file" 'BEGIN {
  printf "4M/1M: %.2f; peak RSS %.1f MiB against a bound of %.1f MiB\n", four / one, rss,
         1.2 * bytes / 1048576 + 16 }'
echo "== the real lists nodelist.002 and pnt5020.ndl (target: at most 1.6x cat)"
ratio "$work/real" "$(( pairs * 5 ))"
