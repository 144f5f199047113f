#!/usr/bin/env bash
# The Windows installer as a user meets it, in a fresh Wine prefix of its own: it installs into
# Program Files, puts that folder on the system's PATH, where a new process finds linemate and
# compares the examples, and shows in the list of installed programs with its version. Installing
# the same version again, plainly and as a repair, and then a higher one (an upgrade, made here
# from the same files) keeps one PATH entry and one product; removing it leaves PATH and Program
# Files as they were before the first install.
# Usage: installer_test.sh BUILD_DIR SOURCE_DIR
# Exits 77 (skipped) where the build made no installer (it needs wixl and msibuild).
set -euo pipefail
build=$1 source=$2
msi=$(find "$build" -maxdepth 1 -name 'linemate-*-x64.msi' | head -n 1)
if [ -z "$msi" ]; then
  echo "no installer in $build: wixl and msibuild make it"
  exit 77
fi
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all LC_ALL=ja_JP.UTF-8
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

wineboot -i >/dev/null 2>&1 </dev/null || fail "wineboot cannot make a prefix"
# One server for the whole test, which ends by itself a few seconds after the last program.
wineserver -p5 >/dev/null 2>&1 </dev/null || true

environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
system_path() {
  wine reg query "$environment" /v PATH </dev/null | tr -d '\r' |
    sed -n 's/^ *PATH *REG_[A-Z_]* *//p'
}
program_files() { (cd "$WINEPREFIX/drive_c/Program Files" && find . | LC_ALL=C sort); }
# The installed programs named linemate, as Add/Remove Programs lists them: name and version.
products() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s </dev/null |
    tr -d '\r' | awk '/^HKEY/ { name = "" }
      $1 == "DisplayName" { name = $3 }
      $1 == "DisplayVersion" && name == "linemate" { print name, $3 }'
}
# Installs with the properties given; msiexec would take a Unix path (/...) for a switch, so it
# runs in the installer's folder and gets its name alone.
install_msi() {
  (cd "$(dirname "$1")" && wine msiexec /i "$(basename "$1")" "${@:2}" /qn </dev/null)
}
# A new process: linemate is found through the system's PATH alone.
compare_examples() {
  local folder=$WINEPREFIX/drive_c/examples
  rm -rf "$folder" && mkdir "$folder"
  cp "$source/examples/a.txt" "$source/examples/b.txt" "$folder"
  wine cmd /c 'cd /d C:\examples && linemate a.txt b.txt' </dev/null >/dev/null ||
    fail "$1: linemate on PATH exited with $?"
  local file expected
  for file in a.duplicate a.difference b.duplicate b.difference a.samevalue; do
    case $file in
      a.duplicate) expected='apple' ;;
      a.difference) expected='kiwi pear' ;;
      b.duplicate) expected='fig fig' ;;
      b.difference) expected='banana cherry date grape lime melon plum quince' ;;
      a.samevalue) expected='apple fig' ;;
    esac
    cmp -s "$folder/$file.txt" <(printf '%s\r\n' $expected) || fail "$1: $file.txt is wrong"
  done
}
# The installed state: the four files, the folder once at the head of PATH, one product.
expect_installed() {  # WHEN VERSION
  local file
  for file in linemate.exe linemate10.txt README.txt LICENSE; do
    [ -f "$WINEPREFIX/drive_c/Program Files/linemate/$file" ] || fail "$1: no $file"
  done
  [ "$(system_path)" = "C:\\Program Files\\linemate\\;$path_before" ] ||
    fail "$1: PATH is $(system_path)"
  [ "$(products)" = "linemate $2" ] || fail "$1: the installed programs are: $(products)"
  compare_examples "$1"
  echo "ok: $1"
}

path_before=$(system_path)
files_before=$(program_files)
[ -n "$path_before" ] || fail "no PATH in the fresh prefix"

version=$(basename "$msi" -x64.msi)
version=${version#linemate-}
install_msi "$msi" || fail "the install ended with $?"
expect_installed install "$version"

install_msi "$msi" || fail "installing it again ended with $?"
expect_installed "install again" "$version"
install_msi "$msi" REINSTALL=ALL REINSTALLMODE=vomus || fail "the repair ended with $?"
expect_installed repair "$version"

higher=$(awk -F. -v OFS=. '{ $NF = $NF + 1; print }' <<<"$version")
cmake -DSETTINGS="$build/msi_settings.cmake" -DVERSION="$higher" \
  -DOUTPUT="$work/linemate-$higher-x64.msi" -P "$source/packaging/make_msi.cmake" ||
  fail "cannot make the installer of version $higher"
install_msi "$work/linemate-$higher-x64.msi" || fail "the upgrade ended with $?"
expect_installed "upgrade to $higher" "$higher"

(cd "$work" && wine msiexec /x "linemate-$higher-x64.msi" /qn </dev/null) ||
  fail "the uninstall ended with $?"
[ "$(system_path)" = "$path_before" ] || fail "PATH after the uninstall: $(system_path)"
[ "$(program_files)" = "$files_before" ] ||
  fail "Program Files after the uninstall: $(program_files)"
[ -z "$(products)" ] || fail "still installed: $(products)"
echo "ok: uninstall, PATH is again $path_before"
echo "installer test passed"
