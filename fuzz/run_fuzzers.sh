#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a bounded time, several at once,
# each from its committed seeds, the seeds cut from the real lists and what earlier runs
# in this build folder found. Fails when any target reports a finding (a crash, a broken
# property, a leak, a hang, running out of memory); the input is kept under
# build/fuzz/fuzz-runs/findings/<target>/.
#
# usage: fuzz/run_fuzzers.sh [SECONDS]
#   SECONDS       run time of each target (default 60, or FUZZ_SECONDS)
#   FUZZ_JOBS     targets run at once (default: the number of cores)
#   FUZZ_TARGETS  names of the targets to run, blank-separated (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-${FUZZ_SECONDS:-60}}"
jobs="${FUZZ_JOBS:-$(nproc)}"
build=build/fuzz
work="$build/fuzz-runs"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

rm -rf "$work/seeds" "$work/logs"
mkdir -p "$work/logs" "$work/corpus" "$work/findings"
python3 fuzz/make_seeds.py "$work/seeds" tests/data/real

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for program in "$build"/fuzz/*_fuzz; do
    [ -x "$program" ] && targets+=("$(basename "$program")")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "run_fuzzers: no fuzz targets built" >&2
  exit 1
fi

run_target() {
  local target="$1"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$work/findings/$target/")
  case "$target" in
    nodelist_reader_fuzz | pointlist_reader_fuzz)
      options+=(-dict=fuzz/dict/lists.dict -max_len=8192) ;;
    host_extractor_fuzz) options+=(-dict=fuzz/dict/lists.dict -max_len=300) ;;
    config_reader_fuzz) options+=(-dict=fuzz/dict/config.dict) ;;
    parse_integer_fuzz) options+=(-dict=fuzz/dict/parse_integer.dict -max_len=300) ;;
    wildcard_match_fuzz) options+=(-max_len=600) ;;
    nodediff_fuzz) options+=(-dict=fuzz/dict/nodediff.dict -max_len=40000) ;;
  esac
  local folders=("$work/corpus/$target")
  [ -d "fuzz/corpus/$target" ] && folders+=("fuzz/corpus/$target")
  [ -d "$work/seeds/$target" ] && folders+=("$work/seeds/$target")
  mkdir -p "$work/corpus/$target" "$work/findings/$target"
  "$build/fuzz/$target" "${options[@]}" "${folders[@]}" >"$work/logs/$target.log" 2>&1
}

echo "== running ${#targets[@]} fuzz targets for $seconds s each, $jobs at a time"
declare -A pids=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  run_target "$target" &
  pids[$target]=$!
done

passed=0
failed=0
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  log="$work/logs/$target.log"
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    printf 'ok   %-24s %12s executions in %s s\n' "$target" "${executions:-?}" "$seconds"
  else
    failed=$((failed + 1))
    printf 'FAIL %-24s exit status %s; log %s\n' "$target" "$status" "$log"
    grep -E -m 12 -A 3 'property broken|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY' \
      "$log" | sed 's/^/     /' || true
    ls "$work/findings/$target" 2>/dev/null | sed "s|^|     finding: $work/findings/$target/|" || true
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
