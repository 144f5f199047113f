#!/usr/bin/env bash
# Installs the built program into a fresh prefix, makes its packages and checks them as a user
# gets them. Natively: the README's links lead to installed files, the .deb installs into a fresh
# root with dpkg and is removed again, lintian finds nothing to report, and the source package
# holds sources only. For Windows: the zip holds one folder with exactly its four files, its
# texts with CR LF line ends, and the program in it runs under Wine (tests/installer_test.sh
# tests the installer).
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

# The short banner's first line, which every program prints for /? (head of the banner).
expect_banner() {
  local program=$1 out
  out=$($emulator "$program" /? | iconv -f CP932 -t UTF-8) || fail "$program /? failed"
  grep -q "パラメータで指定した２ファイルを内部ソートし比較する。" <<<"$out" ||
    fail "$program /? printed no banner"
}

cmake --install "$build" --prefix "$work/prefix" --strip >/dev/null
(cd "$build" && cpack -B "$work/package" >/dev/null)

if [ -n "$emulator" ]; then
  for f in linemate.exe linemate10.txt README.txt LICENSE; do
    [ -f "$work/prefix/$f" ] || fail "install lacks $f"
  done
  run_installed "$work/prefix/linemate.exe"

  zip=$(ls "$work"/package/*.zip)
  mkdir "$work/unzipped" && (cd "$work/unzipped" && cmake -E tar xf "$zip")
  listing=$(cd "$work/unzipped" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
  expected="./linemate-1.0 ./linemate-1.0/LICENSE ./linemate-1.0/README.txt \
./linemate-1.0/linemate.exe ./linemate-1.0/linemate10.txt "
  [ "$listing" = "$expected" ] || fail "zip holds: $listing"
  top=$work/unzipped/linemate-1.0
  # README.txt is the Windows README with the table of messages after it, in code page 932, and
  # LICENSE the licence, both with CR LF line ends as the guide has them; the program has no
  # symbols.
  readme=$source/packaging/README-windows.txt
  cmp -s -n "$(stat -c %s "$readme")" "$top/README.txt" "$readme" || fail "README.txt changed"
  iconv -f CP932 -t UTF-8 "$top/README.txt" | grep -q '^  I/O エラー (NUMBER)' ||
    fail "README.txt has no table of messages"
  cmp -s "$top/LICENSE" <(sed 's/$/\r/' "$source/LICENSE") || fail "LICENSE has no CR LF line ends"
  for text in README.txt LICENSE; do
    if grep -qv $'\r$' "$top/$text"; then fail "$text has a line without CR LF"; fi
  done
  cmp -s "$top/linemate10.txt" "$source/doc/linemate10.txt" || fail "linemate10.txt changed"
  # nm speaks the locale's language (the tests run in the Japanese one); its English is what is read.
  if LC_ALL=C x86_64-w64-mingw32-nm "$top/linemate.exe" 2>&1 | grep -qv "no symbols"; then
    fail "linemate.exe in the zip is not stripped"
  fi
  expect_banner "$top/linemate.exe"
  run_installed "$top/linemate.exe"
else
  for f in bin/linemate share/doc/linemate/linemate10.txt share/doc/linemate/linemate10.utf8.txt \
    share/doc/linemate/doc/messages.md share/doc/linemate/copyright share/man/man1/linemate.1.gz \
    share/man/ja/man1/linemate.1.gz; do
    [ -f "$work/prefix/$f" ] || fail "install lacks $f"
  done
  # The manual pages name the documentation folder of the prefix they were installed under.
  for page in man1 ja/man1; do
    zcat "$work/prefix/share/man/$page/linemate.1.gz" |
      grep -qF "$work/prefix/share/doc/linemate/linemate10.utf8.txt" ||
      fail "$page/linemate.1 does not name the prefix's guide"
  done
  # The README opens with what a user of the package needs, and each of its links leads to a file
  # installed beside it.
  docs=$work/prefix/share/doc/linemate
  [ -f "$docs/README.md" ] || fail "install lacks share/doc/linemate/README.md"
  if grep -q 'tools/check.sh' "$docs/README.md"; then fail "the installed README has the clone's commands"; fi
  links=$(grep -o '\]([^)]*)' "$docs/README.md" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:' || true)
  for link in $links; do
    [ -f "$docs/${link%%#*}" ] || fail "the installed README links to $link, which is not installed"
  done
  echo "ok: installed README, links: $(echo $links)"
  run_installed "$work/prefix/bin/linemate"

  deb=$(ls "$work"/package/*.deb)
  # A fresh root: dpkg's own database, which knows only the libraries the package depends on,
  # copied from this system's records, so that the versions it asks for are still checked.
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  : >"$root/var/lib/dpkg/available"
  depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/ //g; /^$/d')
  for package in $depends; do
    dpkg-query -s "$package" >>"$root/var/lib/dpkg/status" || fail "no $package here"
    echo >>"$root/var/lib/dpkg/status"
    : >"$root/var/lib/dpkg/info/$(dpkg-query -W -f='${binary:Package}' "$package").list"
  done
  dpkg --root="$root" --log=/dev/null -i "$deb" >/dev/null || fail "dpkg cannot install the .deb"
  expect_banner "$root/usr/bin/linemate"
  run_installed "$root/usr/bin/linemate"
  dpkg --root="$root" --log=/dev/null -r linemate >/dev/null || fail "dpkg cannot remove it"
  left=$(find "$root/usr" -type f 2>/dev/null | head -n 5 || true)
  [ -z "$left" ] || fail "removing the .deb leaves $left"
  echo "ok: installed into and removed from a fresh root"

  lint=$(lintian --fail-on error,warning "$deb" 2>&1) ||
    fail "lintian: $(grep -v 'running with root privileges' <<<"$lint")"
  echo "ok: lintian"

  (cd "$build" && cpack --config CPackSourceConfig.cmake -B "$work/source" >/dev/null)
  entries=$(tar -tzf "$work"/source/*.tar.gz)
  grep -qx 'linemate-1.0-source/src/driver/switch_scanner.cpp' <<<"$entries" ||
    fail "source package lacks src/ at its top"
  if grep -E '/(build|\.git)(/|$)' <<<"$entries" | head -n 3 | grep .; then
    fail "source package holds builds or version control"
  fi
  echo "ok: source package, $(wc -l <<<"$entries") entries"
fi
echo "install test passed"
