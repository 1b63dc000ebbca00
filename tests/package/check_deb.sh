#!/usr/bin/env bash
# Builds the .deb and .tar.gz from a build folder (the default build's unless one is
# named) and checks that the .deb installs the program, its man page, the examples, the
# licence and the changelog where a sysop looks for them, in the form a distribution
# takes: a stripped program that runs, the man page and changelog gzipped, the copyright
# file in Debian's format holding LICENSE, and neither an error nor a warning from lintian
# (Debian package lintian).
set -euo pipefail
license="$(cd "$(dirname "$0")/../.." && pwd)/LICENSE"
build=${1:-build/default}
fail() {
  echo "package check: $*"
  exit 1
}
(cd "$build" && cpack -G "DEB;TGZ" > cpack.log)
deb=$(ls "$build"/vantrope_*.deb)
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for expected in ./usr/bin/vantrope ./usr/share/man/man1/vantrope.1.gz \
                ./usr/share/doc/vantrope/vantrope.cfg ./usr/share/doc/vantrope/nodelist.099 \
                ./usr/share/doc/vantrope/points.lst ./usr/share/doc/vantrope/binkd-nodes.inc \
                ./usr/share/doc/vantrope/copyright ./usr/share/doc/vantrope/changelog.gz; do
  grep -qxF "$expected" <<< "$contents" || fail "$expected missing from $deb"
done
if grep -qxF ./usr/share/man/man1/vantrope.1 <<< "$contents"; then
  fail "$deb holds an uncompressed man page"
fi

unpacked=$(mktemp -d)
# lintian leaves files of its own in TMPDIR: it gets a folder that goes with the check.
lintian_scratch=$(mktemp -d)
trap 'rm -rf "$unpacked" "$lintian_scratch"' EXIT
dpkg-deb --extract "$deb" "$unpacked"

# The program has neither symbols nor debug information, and still runs.
sections=$(readelf -S --wide "$unpacked/usr/bin/vantrope")
if grep -qE '\.symtab|\.debug_' <<< "$sections"; then
  fail "usr/bin/vantrope in $deb is not stripped"
fi
version=$(dpkg-deb -f "$deb" Version)
status=0
banner=$("$unpacked/usr/bin/vantrope" --version | od -An -c | tr -s ' \n' ' ') || status=$?
expected_banner=$(printf 'vantrope %s\r\n\r\n' "$version" | od -An -c | tr -s ' \n' ' ')
if [ "$status" -ne 0 ] || [ "$banner" != "$expected_banner" ]; then
  fail "usr/bin/vantrope --version ended with status $status and printed$banner"
fi

# The man page is gzipped whole and configured with the package's version.
gzip -t "$unpacked/usr/share/man/man1/vantrope.1.gz" || fail "the man page is no whole gzip file"
title=$(gzip -dc "$unpacked/usr/share/man/man1/vantrope.1.gz" | sed -n 1p)
if [[ "$title" != ".TH VANTROPE 1 "*" \"vantrope $version\" "* ]]; then
  fail "the man page's title line is $title"
fi
gzip -t "$unpacked/usr/share/doc/vantrope/changelog.gz" || fail "the changelog is no whole gzip file"

# The copyright file is in Debian's format, and its licence text is LICENSE's, line for line.
copyright="$unpacked/usr/share/doc/vantrope/copyright"
[ "$(sed -n 1p "$copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in Debian's format"
grep -qxF "Copyright: $(sed -n 's/^Copyright (c) //p' "$license")" "$copyright" ||
  fail "the copyright file does not name LICENSE's copyright holders"
if ! sed -n '/^License: Expat$/,$p' "$copyright" | sed '1d; s/^ //; s/^\.$//' |
    cmp -s - <(sed -n '/^Permission is hereby granted/,$p' "$license"); then
  fail "the licence text in the copyright file is not LICENSE's"
fi

command -v lintian > /dev/null || fail "lintian is not installed (Debian package lintian)"
lintian_status=0
findings=$(TMPDIR="$lintian_scratch" lintian --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
# As root, lintian says so on every run; that is no finding.
grep -v '^running with root privileges' <<< "$findings" || true
[ "$lintian_status" -eq 0 ] || fail "lintian finds errors or warnings in $deb"

ls "$build"/vantrope-*.tar.gz > /dev/null
echo "package check: $(basename "$deb") holds the stripped program, man page, examples," \
     "licence and changelog, and lintian finds no error or warning in it"
