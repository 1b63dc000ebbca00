#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every source file under src/
# (the POSIX build's files; the Win32 platform files need the Windows headers), with
# warnings as errors. Needs a configured build folder for its compile_commands.json.
#
# usage: tests/lint/run_clang_tidy.sh [BUILD_DIR]    (default: build/default)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/default}
[ -f "$build/compile_commands.json" ] ||
  { echo "no $build/compile_commands.json: configure first (cmake --preset default)"; exit 2; }
command -v clang-tidy >/dev/null || { echo "clang-tidy is not installed (Debian: clang-tidy)"; exit 2; }
cd "$root"
git ls-files -- 'src/*.cc' | grep -v 'win32' |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null > "$build/clang-tidy.txt" || status=$?
if [ "${status:-0}" -ne 0 ]; then
  grep -E 'error:|warning:' "$build/clang-tidy.txt" | sort -u
  echo "clang-tidy: findings above (whole output in $build/clang-tidy.txt)"
  exit 1
fi
echo "clang-tidy: no findings in src/"
