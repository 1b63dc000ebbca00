#!/usr/bin/env bash
# A list brought up to date by a chain of weekly nodediffs, against the same list read
# alone: both as ratios to `cat LIST > /dev/null` in the same run (bench/ratio_bench.py),
# and the chain's figure over the list's (target: at most 3x for 20 diffs). Prints the
# core count.
#
# usage: bench/chain_bench.sh [LINES] [DIFFS] [PAIRS]   (defaults: 200000 lines, 20 diffs, 9)
# With BASELINE=path/to/another/vantrope, that build runs in every round too.
# Needs a release build: cmake --preset bench && cmake --build --preset bench
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lines=${1:-200000}
diffs=${2:-20}
pairs=${3:-9}
program="$root/build/bench/vantrope"
[ -x "$program" ] || { echo "build first: cmake --preset bench && cmake --build --preset bench"; exit 2; }
baseline=()
[ -n "${BASELINE:-}" ] && baseline=(--baseline "$BASELINE")
ratio() { python3 "$root/bench/ratio_bench.py" "$program" "$@" "${baseline[@]}"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/alone" "$work/chain"
python3 "$root/bench/make_nodelist.py" "$lines" "$work/alone/nodelist.001"
cp -p "$work/alone/nodelist.001" "$work/chain/"
python3 "$root/bench/make_nodediff_chain.py" "$work/chain/nodelist.001" "$diffs" \
  "$work/chain/nodediff"
printf 'NODELIST nodelist.001 fidonet 2\nNODEFILE nodes.inc\nFORMAT node %%address%%@%%domain%% %%hostname%% -\n' \
  > "$work/alone/vantrope.cfg"
printf 'NODELIST nodelist.001 fidonet 2\nNODEDIFF nodediff.*\nNODEFILE nodes.inc\nFORMAT node %%address%%@%%domain%% %%hostname%% -\n' \
  > "$work/chain/vantrope.cfg"
applied=$(cd "$work/chain" && "$program" | grep -c '^\* applying nodediff : ' || true)
[ "$applied" = "$diffs" ] || { echo "$applied of $diffs nodediffs applied"; exit 1; }

echo "== $lines lines alone"
ratio "$work/alone" "$pairs" | tee "$work/alone.txt"
echo "== the same with a chain of $diffs nodediffs"
ratio "$work/chain" "$pairs" | tee "$work/chain.txt"
python3 - "$work/alone.txt" "$work/chain.txt" <<'PY'
import re, sys
def figure(path):
    return float(re.search(r"([0-9.]+)x cat", open(path).read()).group(1))
alone, chain = figure(sys.argv[1]), figure(sys.argv[2])
print(f"chain of diffs vs the list alone: {chain / alone:.2f}x (target <= 3x)")
PY
