#!/usr/bin/env bash
# A list brought up to date by a chain of weekly nodediffs, against the same list read
# alone: both as ratios to `cat LIST > /dev/null` in the same run (bench/ratio_bench.py),
# and the chain's figure over the list's (target: at most 3x for 20 diffs). Run on the
# real FidoNet list of tests/data/real and on a synthetic list of LINES lines, on every
# core and on one thread (VANTROPE_THREADS=1). Prints the core count.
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

# Makes FOLDER/alone and FOLDER/chain around the list file LIST.
prepare() {
  local folder=$1 list=$2 name
  name=$(basename "$list")
  mkdir -p "$folder/alone" "$folder/chain"
  cp -p "$list" "$folder/alone/$name"
  cp -p "$list" "$folder/chain/$name"
  python3 "$root/bench/make_nodediff_chain.py" "$folder/chain/$name" "$diffs" \
    "$folder/chain/nodediff"
  printf 'NODELIST %s fidonet 2\nNODEFILE nodes.inc\nFORMAT node %%address%%@%%domain%% %%hostname%% -\n' \
    "$name" > "$folder/alone/vantrope.cfg"
  printf 'NODELIST %s fidonet 2\nNODEDIFF nodediff.*\nNODEFILE nodes.inc\nFORMAT node %%address%%@%%domain%% %%hostname%% -\n' \
    "$name" > "$folder/chain/vantrope.cfg"
  local applied
  applied=$(cd "$folder/chain" && "$program" | grep -c '^\* applying nodediff : ' || true)
  [ "$applied" = "$diffs" ] || { echo "$applied of $diffs nodediffs applied"; exit 1; }
}

# Prints the chain's figure over the list's, from two outputs of ratio_bench.py.
against() {
  python3 - "$1" "$2" <<'PY'
import re, sys
def figure(path):
    return float(re.search(r"([0-9.]+)x cat", open(path).read()).group(1))
alone, chain = figure(sys.argv[1]), figure(sys.argv[2])
print(f"chain of diffs vs the list alone: {chain / alone:.2f}x (target <= 3x)")
PY
}

python3 "$root/bench/make_nodelist.py" "$lines" "$work/nodelist.001"
prepare "$work/real" "$root/tests/data/real/nodelist.002"
prepare "$work/synthetic" "$work/nodelist.001"
for folder in real synthetic; do
  for threads in "" 1; do
    env=()
    [ -n "$threads" ] && env=(--env "VANTROPE_THREADS=$threads")
    echo "== $folder list alone${threads:+, one thread}"
    ratio "$work/$folder/alone" "$pairs" "${env[@]}" | tee "$work/alone.txt"
    echo "== the same with a chain of $diffs nodediffs"
    ratio "$work/$folder/chain" "$pairs" "${env[@]}" | tee "$work/chain.txt"
    against "$work/alone.txt" "$work/chain.txt"
  done
done
