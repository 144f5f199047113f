#!/usr/bin/env bash
# The pipeline a user would build instead of linemate from GNU coreutils, giving the same five
# files beside the inputs. comm treats CR as data, so CRs are stripped first and put back last.
#
#   gnu_pipeline.sh FIRST SECOND [SORT-OPTION...]     e.g. --parallel=1
set -euo pipefail
export LC_ALL=C
first=$1 second=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/gnu_pipeline.XXXXXX")
trap 'rm -rf "$work"' EXIT

marked() {  # name marker: the marker inserted before the extension
  local dir='' base=$1
  if [[ $base == */* ]]; then dir=${base%/*}/ base=${base##*/}; fi
  if [[ $base == *.* ]]; then echo "$dir${base%.*}$2.${base##*.}"; else echo "$dir$base$2"; fi
}
crlf() { sed 's/$/\r/'; }

for side in first second; do
  tr -d '\r' <"${!side}" | sort "$@" >"$work/$side.sorted"
  uniq "$work/$side.sorted" >"$work/$side.unique"
  # comm matches repeated lines one for one, so the sorted list minus its unique lines leaves
  # exactly the surplus copies.
  comm -23 "$work/$side.sorted" "$work/$side.unique" | crlf >"$(marked "${!side}" .duplicate)"
done
comm -23 "$work/first.unique" "$work/second.unique" | crlf >"$(marked "$first" .difference)"
comm -13 "$work/first.unique" "$work/second.unique" | crlf >"$(marked "$second" .difference)"
comm -12 "$work/first.unique" "$work/second.unique" | crlf >"$(marked "$first" .samevalue)"
