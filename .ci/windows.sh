#!/usr/bin/env bash
# The Windows builds: cross-compiles vantrope with MinGW-w64 for 32-bit and 64-bit Windows
# and runs the unit tests and end-to-end cases of each under Wine, in a Wine prefix of its
# own that is removed at the end. Installs what a fresh machine lacks. Called by CI after
# the Linux tests; runs on its own too.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)

# locales: the definitions localedef makes the code pages' locales from.
packages=(cmake python3 googletest g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
          libz-mingw-w64-dev wine wine64 wine32:i386 locales)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing: ${missing[*]}"
  # 32-bit Wine needs the i386 architecture, and its package lists.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A headless prefix of our own. The server is started and the prefix booted before any
# test: otherwise the prefix's first start runs its services from inside a test, and they
# hold CTest's output pipe open until the test times out.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/vantrope-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's server keeps its socket in /tmp/wine-*/server-<device>-<inode of the prefix>.
server_dir="server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
  for dir in /tmp/wine-*/"$server_dir"; do
    if [ -d "$dir" ]; then
      rm -rf "$dir"
      rmdir "$(dirname "$dir")" 2>/dev/null || true
    fi
  done
}
trap cleanup EXIT
echo "== Wine prefix $WINEPREFIX"
# Wine takes its ANSI code page from the locale: the name cases run on 1251 and 932 too,
# in locales made here (beside the prefix, removed with it) rather than in the system's.
VANTROPE_WINE_LOCALES="$WINEPREFIX/locales"
export VANTROPE_WINE_LOCALES
mkdir -p "$VANTROPE_WINE_LOCALES"
for locale in ru_RU ja_JP; do
  localedef -i "$locale" -f UTF-8 "$VANTROPE_WINE_LOCALES/$locale.UTF-8"
done
wineserver -p
wine wineboot -i </dev/null >/dev/null 2>&1

# Wine without its 32-bit part runs a 32-bit program as a silent no-op that ends with
# status 0; so each word size must show its own line and status before its tests count.
for preset in windows-i686 windows-x64; do
  case "$preset" in
    windows-i686) bits=32 ;;
    windows-x64) bits=64 ;;
  esac
  echo "== $preset: does Wine run a ${bits}-bit program?"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target vantrope_wine_check >/dev/null
  status=0
  # Compared as hexadecimal bytes, so that a missing or extra CR cannot hide.
  output=$(wine "build/$preset/vantrope_wine_check.exe" </dev/null | od -An -tx1 | tr -d ' \n') ||
    status=$?
  expected=$(printf 'vantrope wine check: %s-bit\r\n' "$bits" | od -An -tx1 | tr -d ' \n')
  if [ "$status" -ne 42 ] || [ "$output" != "$expected" ]; then
    echo "!! Wine does not run ${bits}-bit programs: status $status, bytes [$output]" >&2
    exit 1
  fi
  echo "ok: status 42, bytes $output"
done

for preset in windows-i686 windows-x64; do
  echo "== $preset: build, tests under Wine, package (cmake --workflow --preset $preset)"
  cmake --workflow --preset "$preset"
  python3 tests/package/check_windows_zip.py "build/$preset"
done

echo "== Windows builds passed in $(($(date +%s) - started)) s"
