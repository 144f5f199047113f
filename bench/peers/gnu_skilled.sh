#!/usr/bin/env bash
# The GNU pipeline a skilled user would build instead of linemate, giving the same five files
# beside the inputs: everything in the C locale; CRs stripped only where the input has them; one
# sort per input with 40% of the memory as its buffer and its temporary files beside the results
# (the same disk), both inputs side by side; one awk pass over each sorted input that writes its
# surplus copies and its distinct lines; the three comm runs side by side; CR LF put back as each
# result is written.
#
#   gnu_skilled.sh FIRST SECOND [SORT-OPTION...]     e.g. --parallel=1
#
# LINEMATE_BENCH_MEMORY=BYTES (a plain number) gives each sort that buffer instead of 40% of the
# memory; LINEMATE_BENCH_TEMP=DIR puts the temporary folder (sort's runs and the distinct lines
# that comm reads) in DIR instead of beside the first result. bench/beyond_memory.sh sets both.
#
# Lines end at CR, LF or CR LF and the text at its first NUL byte, as for linemate: an input with a
# CR that does not end a CR LF goes through sed instead of tr, and one with a NUL is cut there.
set -euo pipefail
export LC_ALL=C
first=$1 second=$2
shift 2
# The temporary folder lies beside the first result, on the same disk, unless told otherwise.
work=$(mktemp -d "${LINEMATE_BENCH_TEMP:-$(dirname "$first")}/.gnu_skilled.XXXXXX")
# A plain number is KiB to sort; the suffix b makes it bytes.
buffer=${LINEMATE_BENCH_MEMORY:+${LINEMATE_BENCH_MEMORY}b}
buffer=${buffer:-40%}
trap 'rm -rf "$work"' EXIT

marked() {  # name marker: the marker inserted before the extension
  local dir='' base=$1
  if [[ $base == */* ]]; then dir=${base%/*}/ base=${base##*/}; fi
  if [[ $base == *.* ]]; then echo "$dir${base%.*}$2.${base##*.}"; else echo "$dir$base$2"; fi
}

# The lines of one input, sorted, with LF ends. Sort reads an input without CRs from the file
# itself; the CRs of a CR LF input are stripped by tr in a pipe, which here runs as fast as sort
# reading a stripped copy from a file, and saves writing that copy.
sorted_lines() {  # text side sort-option...
  local text=$1 side=$2
  shift 2
  if grep -qaP '\x00' "$text"; then
    head -c "$(grep -aboP -m1 '\x00' "$text" | head -1 | cut -d: -f1)" "$text" >"$work/$side.cut"
    text=$work/$side.cut
  fi
  if ! grep -qaF $'\r' "$text"; then
    sort -S "$buffer" -T "$work" "$@" "$text"
  elif grep -qa $'\r.' "$text"; then
    sed 's/\r$//; s/\r/\n/g' "$text" | sort -S "$buffer" -T "$work" "$@"
  else
    tr -d '\r' <"$text" | sort -S "$buffer" -T "$work" "$@"
  fi
}

# One input: its surplus copies go to its duplicates file (CR LF), its distinct lines to a file
# for comm (LF). The concatenation makes awk compare strings, never numbers ("1.0" and "1" are
# different lines); the END block creates both files when there is nothing to write.
sort_side() {  # input side sort-option...
  local input=$1 side=$2
  shift 2
  sorted_lines "$input" "$side" "$@" |
    awk -v dup="$(marked "$input" .duplicate)" -v distinct="$work/$side.distinct" '
      { line = $0 "" }
      line != last || NR == 1 { print > distinct; last = line; next }
      { print line "\r" > dup }
      END { printf "" > dup; printf "" > distinct }'
}

crlf() { awk '{ printf "%s\r\n", $0 }'; }

sort_side "$first" first "$@" &
sort_side "$second" second "$@" &
wait -n; wait -n
comm -23 "$work/first.distinct" "$work/second.distinct" | crlf >"$(marked "$first" .difference)" &
comm -13 "$work/first.distinct" "$work/second.distinct" | crlf >"$(marked "$second" .difference)" &
comm -12 "$work/first.distinct" "$work/second.distinct" | crlf >"$(marked "$first" .samevalue)" &
wait -n; wait -n; wait -n
