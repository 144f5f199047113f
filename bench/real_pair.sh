#!/usr/bin/env bash
# Writes a pair of real text that the generator does not make, drawn at random with replacement
# from a pool of lines into two inputs of about SIZE bytes each, so that both hold repeats and
# share many lines. The bytes depend on the machine's files; the draw is fixed by the seed.
#
#   bench/real_pair.sh [--japanese] FIRST SECOND [SIZE]
#
# The pool is the lines of source code and documentation as `grep -rIHn '' /usr/include
# /usr/share/doc` prints them (LF ends, the CRs of files written on Windows kept, any bytes the
# files hold). With --japanese it is the Japanese-English dictionary of Debian's package edict
# (installed with apt-get where missing), an entry a line with its reading and English glosses,
# turned from EUC-JP into Shift_JIS by iconv; an entry with a character that Shift_JIS lacks is
# dropped whole, so that no line is changed. Those lines end with CR LF.
#
# SIZE is in bytes, or with K, M or G after it in powers of ten as for the generator (default
# 100M).
set -euo pipefail
export LC_ALL=C
japanese=0
if [[ ${1:-} == --japanese ]]; then japanese=1 && shift; fi
if (($# < 2 || $# > 3)); then
  echo "usage: real_pair.sh [--japanese] FIRST SECOND [SIZE]" >&2
  exit 2
fi
first=$1 second=$2 asked=${3:-100M}
[[ $asked =~ ^([0-9]+)([kKMG]?)$ ]] || { echo "real_pair.sh: bad size $asked" >&2; exit 2; }
case ${BASH_REMATCH[2]} in
  k | K) size=$((BASH_REMATCH[1] * 1000)) ;;
  M) size=$((BASH_REMATCH[1] * 1000000)) ;;
  G) size=$((BASH_REMATCH[1] * 1000000000)) ;;
  *) size=$((10#${BASH_REMATCH[1]})) ;;
esac
work=$(mktemp -d "${TMPDIR:-/tmp}/real_pair.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ((japanese)); then
  dictionary=/usr/share/edict/edict
  if [[ ! -f $dictionary ]]; then
    echo "real_pair.sh: installing edict (apt-get install edict)" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y edict >/dev/null ||
      { apt-get update >/dev/null && apt-get install -y edict >/dev/null; }
  fi
  # iconv -c leaves out what it cannot convert and keeps every line end, so the lines of the
  # three files stand side by side: an entry whose way back differs from it lost a character.
  iconv -c -f EUC-JP -t SHIFT_JIS <"$dictionary" >"$work/sjis"
  iconv -f SHIFT_JIS -t EUC-JP <"$work/sjis" >"$work/back"
  python3 - "$dictionary" "$work/sjis" "$work/back" "$work/pool" <<'PYTHON'
import sys
original, sjis, back = (open(path, "rb").read().split(b"\n")[:-1] for path in sys.argv[1:4])
if not len(original) == len(sjis) == len(back):
    sys.exit("real_pair.sh: iconv changed the count of lines")
kept = [line for line, was, came in zip(sjis, original, back) if was == came]
with open(sys.argv[4], "wb") as f:
    f.writelines(line + b"\n" for line in kept)
print(f"real_pair.sh: {len(kept)} of {len(original)} entries of edict in Shift_JIS, "
      f"{len(original) - len(kept)} dropped", file=sys.stderr)
PYTHON
  what="entries of edict in Shift_JIS" crlf=1
else
  grep -rIHn '' /usr/include /usr/share/doc >"$work/pool" 2>/dev/null || true
  what="lines of /usr/include and /usr/share/doc" crlf=0
fi
lines=$(wc -l <"$work/pool")
((lines > 0)) || { echo "real_pair.sh: no text found" >&2; exit 2; }
# The pool's bytes with the line ends the pair gets.
bytes=$(($(stat -c %s "$work/pool") + crlf * lines))
count=$((size * lines / bytes))
python3 - "$work/pool" "$count" "$crlf" "$first" "$second" <<'PYTHON'
import random, sys
pool, count = open(sys.argv[1], "rb").read().split(b"\n")[:-1], int(sys.argv[2])
end = b"\r\n" if sys.argv[3] == "1" else b"\n"
for seed, path in enumerate(sys.argv[4:]):
    with open(path, "wb") as f:
        f.writelines(line + end for line in random.Random(seed).choices(pool, k=count))
PYTHON
echo "real_pair.sh: $count lines each from $lines $what ($bytes bytes)"
