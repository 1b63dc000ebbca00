#!/usr/bin/env bash
# Runs the program under valgrind's memcheck on the real published lists (one of them
# brought up to date by its nodediff), and on the exit paths with status 2 (no
# configuration file), 3 (node file not creatable) and 5 (no list read): every run must end
# with its own exit status, no memory error and no block left allocated.
#
# usage: tests/valgrind/run_valgrind.sh [PROGRAM]
#   PROGRAM  the vantrope binary (default: build/default/vantrope, built here first)
#   VANTROPE_REAL_DATA_DIR  folder of the real lists (default: tests/data/real)
set -euo pipefail
cd "$(dirname "$0")/../.."
suppressions="$PWD/tests/valgrind/cxx_runtime.supp"

if ! command -v valgrind >/dev/null; then
  echo "run_valgrind: valgrind is not installed" >&2
  exit 1
fi
if [ $# -ge 1 ]; then
  program="$(realpath "$1")"
else
  cmake --preset default >/dev/null
  cmake --build --preset default --target vantrope
  program="$PWD/build/default/vantrope"
fi
real="$(realpath "${VANTROPE_REAL_DATA_DIR:-tests/data/real}")"
if [ ! -f "$real/nodelist" ]; then
  echo "run_valgrind: no real lists in $real" >&2
  exit 1
fi

folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cd "$folder"

cat >vantrope.cfg <<CONFIG
NODELISTPATH $real
NODEFILE binkd-nodes.inc
FORMAT node %address%@%domain% %hostname% -
NODELIST nodelist fidonet 1
NODELIST nodelist.??? fidonet 2
NODELIST FSXNET.220 fsxnet 21
NODELIST tqwnet.233 tqwnet 1337
NODELIST net5020.ndl fidonet 2
POINTLIST pnt5020.ndl fidonet
EXCLUDE 2:5020/*
EXCLUDE 1:1/1
ADDRESSINPHONE
ADDRESSINIPFLAG
ADDRESSINSYSTEM
ADDRESSINSYSTEMPNT
USEASTERISKSPNT
CONFIG
printf 'NODELISTPATH %s\nNODEFILE missing/binkd-nodes.inc\nNODELIST nodelist.002 fidonet 2\n' \
  "$real" >no-node-file.cfg
printf 'NODEFILE binkd-nodes.inc\nNODELIST missing.002 fidonet 2\n' >no-list-read.cfg
printf 'NODEFILE stdin-nodes.inc\nNODELIST\n' >standard-input.cfg
printf 'NODELISTPATH %s\nNODEFILE diff-nodes.inc\nNODELIST tqwnet.226 tqwnet 1337\nNODEDIFF tqwnet.d*\n' \
  "$real" >nodediff.cfg

passed=0
failed=0
# check NAME EXPECTED_STATUS ARGUMENTS... (standard input from STDIN_FILE when set)
check() {
  local name="$1" expected="$2"
  shift 2
  local status=0
  valgrind --quiet --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
    --suppressions="$suppressions" \
    --error-exitcode=1 --log-file="$folder/valgrind.log" "$program" "$@" \
    <"${STDIN_FILE:-/dev/null}" >"$folder/stdout.txt" || status=$?
  if [ "$status" -eq "$expected" ] && [ ! -s "$folder/valgrind.log" ]; then
    passed=$((passed + 1))
    echo "ok   $name (exit status $status)"
  else
    failed=$((failed + 1))
    echo "FAIL $name: exit status $status, expected $expected"
    sed 's/^/     /' "$folder/valgrind.log" "$folder/stdout.txt"
  fi
}

check "a full run on the real lists" 0 -c vantrope.cfg
check "a missing configuration file" 2 -c missing.cfg
check "a node file that cannot be created" 3 -c no-node-file.cfg
check "a run that read no list" 5 -c no-list-read.cfg
STDIN_FILE="$real/nodelist" check "a list read from standard input" 0 -c standard-input.cfg
check "a list brought up to date by its nodediff" 0 -c nodediff.cfg
grep -q '^\* applying nodediff : ' "$folder/stdout.txt" || { echo "FAIL the nodediff was not applied"; failed=$((failed + 1)); }

if [ ! -s binkd-nodes.inc ] || [ ! -s stdin-nodes.inc ]; then
  echo "FAIL the runs wrote no nodes"
  failed=$((failed + 1))
fi
echo "valgrind: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
