#!/usr/bin/env bash
# Builds the .deb and .tar.gz from the default build and checks that the .deb installs
# the program, its man page, the examples and the licence where a sysop looks for them.
set -euo pipefail
license="$(cd "$(dirname "$0")/../.." && pwd)/LICENSE"
build=${1:-build/default}
(cd "$build" && cpack -G "DEB;TGZ" > cpack.log)
deb=$(ls "$build"/vantrope_*.deb)
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for expected in ./usr/bin/vantrope ./usr/share/man/man1/vantrope.1 \
                ./usr/share/doc/vantrope/vantrope.cfg ./usr/share/doc/vantrope/nodelist.099 \
                ./usr/share/doc/vantrope/points.lst ./usr/share/doc/vantrope/binkd-nodes.inc \
                ./usr/share/doc/vantrope/copyright; do
  if ! grep -qxF "$expected" <<< "$contents"; then
    echo "package check: $expected missing from $deb"
    exit 1
  fi
done
# The man page is configured with the package's version.
version=$(dpkg-deb -f "$deb" Version)
title=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/man/man1/vantrope.1 | sed -n 1p)
if [[ "$title" != ".TH VANTROPE 1 "*" \"vantrope $version\" "* ]]; then
  echo "package check: the man page's title line is $title"
  exit 1
fi
# The copyright file is the licence, byte for byte.
if ! dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/vantrope/copyright |
    cmp -s - "$license"; then
  echo "package check: the copyright file in $deb is not LICENSE"
  exit 1
fi
ls "$build"/vantrope-*.tar.gz > /dev/null
echo "package check: $(basename "$deb") holds the program, man page, examples and licence"
