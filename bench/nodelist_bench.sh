#!/usr/bin/env bash
# Times a whole conversion of a large synthetic nodelist, side by side with two public
# tools on the same file: `cat` (reading the bytes) and a mawk filter that does a small
# part of the same job; then the same conversion with a weekly nodediff applied to the
# list first. Prints the best of several runs and the peak memory of each.
#
# usage: bench/nodelist_bench.sh [LINES] [RUNS]      (defaults: 1000000 lines, 5 runs)
# Needs a release build: cmake --preset bench && cmake --build --preset bench
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lines=${1:-1000000}
runs=${2:-5}
program="$root/build/bench/vantrope"
[ -x "$program" ] || { echo "build first: cmake --preset bench && cmake --build --preset bench"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_nodelist.py" "$lines" "$work/nodelist.001"
python3 "$root/bench/make_nodediff.py" "$work/nodelist.001" "$work/nodediff.008"
cat > "$work/vantrope.cfg" <<CFG
NODELIST nodelist.001 fidonet 2
NODEFILE nodes.inc
FORMAT node %address%@%domain% %hostname% -
CFG
cat > "$work/with-diff.cfg" <<CFG
NODELIST nodelist.001 fidonet 2
NODEDIFF nodediff.008
NODEFILE nodes-diff.inc
FORMAT node %address%@%domain% %hostname% -
CFG

# Runs a command RUNS times; prints the best wall time in seconds and its peak RSS in KiB.
measure() {
  local best_time="" best_rss=""
  for _ in $(seq "$runs"); do
    # The wall time to the microsecond (time's own is in hundredths: cat takes less).
    local start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/time.txt" "$@" > /dev/null
    local end=$EPOCHREALTIME
    local elapsed rss
    elapsed=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')
    read -r rss < "$work/time.txt"
    if [ -z "$best_time" ] || awk "BEGIN{exit !($elapsed < $best_time)}"; then best_time=$elapsed; fi
    if [ -z "$best_rss" ] || [ "$rss" -gt "$best_rss" ]; then best_rss=$rss; fi
  done
  echo "$best_time $best_rss"
}

cd "$work"
read -r cat_time cat_rss < <(measure sh -c 'cat nodelist.001 > /dev/null')
read -r awk_time awk_rss < <(measure sh -c "mawk -F, '\$8 ~ /IBN/ {print \$2}' nodelist.001 > /dev/null")
read -r run_time run_rss < <(measure "$program")
read -r diff_time diff_rss < <(measure "$program" -c with-diff.cfg)
"$program" -c with-diff.cfg | grep -q '^\* applying nodediff : "nodediff.008"' ||
  { echo "the nodediff did not apply"; exit 1; }
list_bytes=$(stat -c %s nodelist.001)
node_bytes=$(stat -c %s nodes.inc)
node_lines=$(wc -l < nodes.inc)

echo "cores: $(nproc); list: $lines lines, $list_bytes bytes; node file: $node_lines lines, $node_bytes bytes"
printf '%-28s %10s %14s\n' "command" "best s" "peak RSS KiB"
printf '%-28s %10s %14s\n' "cat FILE > /dev/null" "$cat_time" "$cat_rss"
printf '%-28s %10s %14s\n' "mawk IBN filter" "$awk_time" "$awk_rss"
printf '%-28s %10s %14s\n' "vantrope (whole conversion)" "$run_time" "$run_rss"
printf '%-28s %10s %14s\n' "vantrope with one nodediff" "$diff_time" "$diff_rss"
awk -v r="$run_time" -v a="$awk_time" -v m="$run_rss" -v n="$node_bytes" -v c="$cat_time" \
    -v d="$diff_time" 'BEGIN {
  printf "time vs mawk: %.2fx (target <= 1.5x)\n", (a > 0 ? r / a : 0)
  printf "time vs cat: %.2fx without a nodediff, %.2fx with one\n", (c > 0 ? r / c : 0), (c > 0 ? d / c : 0)
  printf "with one nodediff vs without: %.2fx (target <= 2.2x)\n", (r > 0 ? d / r : 0)
  printf "peak memory: %.1f MiB; bound 2 x node file + 16 MiB = %.1f MiB\n", m / 1024, (2 * n / 1048576) + 16
}'
