#!/usr/bin/env bash
# Installs the built program into a fresh prefix, makes its package (a .deb natively, a zip for
# Windows), unpacks that too, and runs each installed program on the example files.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR [EMULATOR]
set -euo pipefail
build=$1 source=$2 emulator=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

# Runs the program on the examples in a fresh folder and checks the same-value file.
run_installed() {
  local program=$1 folder
  folder=$(mktemp -d "$work/run.XXXX")
  cp "$source/examples/a.txt" "$source/examples/b.txt" "$folder"
  (cd "$folder" && $emulator "$program" a.txt b.txt >/dev/null) || fail "$program exited with $?"
  [ "$(cat "$folder/a.samevalue.txt")" = $'apple\r\nfig\r' ] || fail "$program: wrong a.samevalue.txt"
  echo "ok: $program"
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
(cd "$build" && cpack -B "$work/package" >/dev/null)

if [ -n "$emulator" ]; then
  for f in linemate.exe linemate10.txt README.md LICENSE; do
    [ -f "$work/prefix/$f" ] || fail "install lacks $f"
  done
  run_installed "$work/prefix/linemate.exe"
  zip=$(ls "$work"/package/*.zip)
  mkdir "$work/unzipped" && (cd "$work/unzipped" && cmake -E tar xf "$zip")
  for f in linemate.exe linemate10.txt README.md LICENSE; do
    [ -f "$work/unzipped/$f" ] || fail "zip lacks $f"
  done
  run_installed "$work/unzipped/linemate.exe"
else
  for f in bin/linemate share/doc/linemate/linemate10.txt share/man/man1/linemate.1; do
    [ -f "$work/prefix/$f" ] || fail "install lacks $f"
  done
  run_installed "$work/prefix/bin/linemate"
  deb=$(ls "$work"/package/*.deb)
  contents=$(dpkg --contents "$deb")
  for f in ./usr/bin/linemate ./usr/share/doc/linemate/linemate10.txt ./usr/share/man/man1/linemate.1; do
    grep -q " $f\$" <<<"$contents" || fail ".deb lacks $f"
  done
  dpkg-deb -x "$deb" "$work/unpacked"
  run_installed "$work/unpacked/usr/bin/linemate"
fi
echo "install test passed"
