#!/usr/bin/env bash
# Both manual pages as man shows them in one locale (C, unset, C.UTF-8 or ja_JP.UTF-8): no warning
# of groff at all (-ww), and every message of the program there to read. Where the output cannot
# show Japanese (C and unset, whose man formats for ASCII) the English page gives each message in
# romaji and the Japanese page an English note that points to the English page.
#
#   tests/manual_pages_test.sh LOCALE SOURCE_DIR
#
# Exits 77 (skipped) where man-db or groff is missing.
set -uo pipefail
locale=$1 source=$2
command -v man >/dev/null && command -v groff >/dev/null && command -v preconv >/dev/null || {
  echo "man-db or groff is not installed"
  exit 77
}
unset LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES
if [ "$locale" = unset ]; then unset LANG; else export LANG=$locale; fi
export MANWIDTH=80 MANPAGER=cat PAGER=cat
english=$source/doc/linemate.1 japanese=$source/man/ja/man1/linemate.1
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
failed=0
fail() {
  echo "$*"
  failed=1
}

render() {  # page: the page as man shows it; its warnings go to the file $warnings
  man --warnings=w -l "$1" 2>"$warnings"
}

ascii=1
case $locale in *UTF-8 | *utf8) ascii=0 ;; esac

# The messages of the English page: each a line of its own, in Japanese or in romaji.
messages() {  # JA or romaji
  if [ "$1" = JA ]; then
    sed -n 's/^\.ie \\n\[JA\] //p' "$english"
  else
    sed -n 's/^\.el \(\[.*\]\)$/\1/p' "$english"
  fi | sed 's/\\f[IBRP]//g' | grep -v '^('
}

for page in "$english" "$japanese"; do
  # Spaces collapsed, as justification widens them.
  shown=$(render "$page" | sed 's/^ *//; s/ *$//; s/  */ /g')
  if [ -s "$warnings" ]; then
    fail "$page under LANG=$locale: man warns:"
    sed 's/^/    /' "$warnings"
  fi
  # groff itself at its default width, as lintian and other readers run it.
  device=utf8
  ((ascii)) && device=ascii
  preconv -e UTF-8 "$page" | groff -ww -man -T"$device" -z 2>"$warnings"
  if [ -s "$warnings" ]; then
    fail "$page with groff -T$device warns:"
    sed 's/^/    /' "$warnings"
  fi
  if [ "$page" = "$english" ]; then
    kind=JA
    ((ascii)) && kind=romaji
    count=0
    while IFS= read -r message; do
      count=$((count + 1))
      grep -qxF -- "$message" <<<"$shown" ||
        fail "$page under LANG=$locale: the message \"$message\" is not shown"
    done < <(messages "$kind")
    [ "$count" -ge 15 ] || fail "$page: only $count messages found in the source"
  else
    if ((ascii)); then
      grep -q 'This is the Japanese manual page of linemate' <<<"$shown" ||
        fail "$page under LANG=$locale: no English note"
    else
      grep -q '読み込み中に内容が変更されました' <<<"$shown" ||
        fail "$page under LANG=$locale: the messages are not shown"
    fi
  fi
done
exit $failed
