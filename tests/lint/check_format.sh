#!/usr/bin/env bash
# Fails when a tracked .cc or .h file is not formatted as the repository's .clang-format
# says, and shows where; `clang-format -i FILE` fixes it.
#
# usage: tests/lint/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v clang-format >/dev/null ||
  { echo "clang-format is not installed (Debian: clang-format)"; exit 2; }
if ! git ls-files -z -- '*.cc' '*.h' | xargs -0 clang-format --dry-run -Werror; then
  echo "clang-format: the files above need clang-format -i"
  exit 1
fi
echo "clang-format: every tracked .cc and .h file is formatted"
