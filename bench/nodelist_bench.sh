#!/usr/bin/env bash
# Times a whole conversion of a large synthetic nodelist, side by side with two public
# tools on the same file: `cat` (reading the bytes) and a mawk filter that does a small
# part of the same job. Prints the best of several runs and the peak memory of each.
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
cat > "$work/vantrope.cfg" <<CFG
NODELIST nodelist.001 fidonet 2
NODEFILE nodes.inc
FORMAT node %address%@%domain% %hostname% -
CFG

# Runs a command RUNS times; prints the best wall time in seconds and its peak RSS in KiB.
measure() {
  local best_time="" best_rss=""
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" > /dev/null
    read -r elapsed rss < "$work/time.txt"
    if [ -z "$best_time" ] || awk "BEGIN{exit !($elapsed < $best_time)}"; then best_time=$elapsed; fi
    if [ -z "$best_rss" ] || [ "$rss" -gt "$best_rss" ]; then best_rss=$rss; fi
  done
  echo "$best_time $best_rss"
}

cd "$work"
read -r cat_time cat_rss < <(measure sh -c 'cat nodelist.001 > /dev/null')
read -r awk_time awk_rss < <(measure sh -c "mawk -F, '\$8 ~ /IBN/ {print \$2}' nodelist.001 > /dev/null")
read -r run_time run_rss < <(measure "$program")
list_bytes=$(stat -c %s nodelist.001)
node_bytes=$(stat -c %s nodes.inc)
node_lines=$(wc -l < nodes.inc)

echo "cores: $(nproc); list: $lines lines, $list_bytes bytes; node file: $node_lines lines, $node_bytes bytes"
printf '%-28s %10s %14s\n' "command" "best s" "peak RSS KiB"
printf '%-28s %10s %14s\n' "cat FILE > /dev/null" "$cat_time" "$cat_rss"
printf '%-28s %10s %14s\n' "mawk IBN filter" "$awk_time" "$awk_rss"
printf '%-28s %10s %14s\n' "vantrope (whole conversion)" "$run_time" "$run_rss"
awk -v r="$run_time" -v a="$awk_time" -v m="$run_rss" -v n="$node_bytes" 'BEGIN {
  printf "time vs mawk: %.2fx (target <= 1.5x)\n", (a > 0 ? r / a : 0)
  printf "peak memory: %.1f MiB; bound 2 x node file + 16 MiB = %.1f MiB\n", m / 1024, (2 * n / 1048576) + 16
}'
