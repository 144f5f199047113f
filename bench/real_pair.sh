#!/usr/bin/env bash
# Writes a pair of real text that the generator does not make: lines of source code and
# documentation as `grep -rIHn '' /usr/include /usr/share/doc` prints them (LF ends, the CRs of
# files written on Windows kept, any bytes the files hold), drawn at random with replacement into
# two inputs of about SIZE bytes each, so that both hold repeats and share many lines. The bytes
# depend on the machine's files; the draw is fixed by the seed.
#
#   bench/real_pair.sh FIRST SECOND [SIZE]      SIZE in bytes, default 100000000
set -euo pipefail
export LC_ALL=C
first=$1 second=$2 size=${3:-100000000}
pool=$(mktemp "${TMPDIR:-/tmp}/real_pair.XXXXXX")
trap 'rm -f "$pool"' EXIT
grep -rIHn '' /usr/include /usr/share/doc >"$pool" 2>/dev/null || true
bytes=$(stat -c %s "$pool") lines=$(wc -l <"$pool")
((lines > 0)) || { echo "real_pair.sh: no text found" >&2; exit 2; }
count=$((size * lines / bytes))
python3 - "$pool" "$count" "$first" "$second" <<'PYTHON'
import random, sys
pool, count = open(sys.argv[1], "rb").read().split(b"\n")[:-1], int(sys.argv[2])
for seed, path in enumerate(sys.argv[3:]):
    with open(path, "wb") as f:
        f.writelines(line + b"\n" for line in random.Random(seed).choices(pool, k=count))
PYTHON
echo "real_pair.sh: $count lines each from $lines lines ($bytes bytes) of /usr/include and /usr/share/doc"
