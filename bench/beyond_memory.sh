#!/usr/bin/env bash
# The manual benchmark for inputs larger than the memory a program may use (not run in CI): a
# pair of generated log inputs of about 6 GB each, compared by linemate with LINEMATE_MEMORY, by the
# skilled GNU pipeline with the same buffer for each sort and by DuckDB with the same
# memory_limit, every program's temporary files in one folder. Checks that all three wrote the
# same five files and prints a markdown table of time, peak memory and peak temporary space.
#
#   LINEMATE_BENCH_DIR=/big/disk bench/beyond_memory.sh
#
# Settings (environment):
#   LINEMATE_BENCH_DIR     where the pair, the results and the temporary folder go (required).
#   LINEMATE_BENCH_SIZE    the first input's size, suffixes K, M, G as powers of ten (default 6G;
#                          the second input is 3% smaller). A pair already in the folder is reused.
#   LINEMATE_BENCH_MEMORY  the memory each program may use, suffixes K, M, G as powers of 1024
#                          (default 2G); given to linemate as LINEMATE_MEMORY, to each of the two
#                          sorts as -S, to DuckDB as memory_limit, all three in bytes. Empty: no
#                          limit, every program at its defaults.
#   LINEMATE_BENCH_TEMP    the temporary folder (default LINEMATE_BENCH_DIR/tmp): linemate's
#                          TMPDIR, sort's -T, DuckDB's temp_directory. It is emptied before each run.
#   LINEMATE_BENCH_RUNS    timed runs of each program, no warm-up (default 1).
#   LINEMATE_BENCH_BUILD   the build folder of the bench preset (default build/bench).
#   LINEMATE_BENCH_DROP_CACHES=1  empties the page cache before each run (needs root; it slows
#                          everything else on the machine for a while).
#
# Disk: the pair takes 2 x SIZE; linemate's results about 1.3 x SIZE, kept for the checks; each
# peer's results as much again until they are checked and removed; the temporary folder at its
# peak some 3 x SIZE for the GNU pipeline (both inputs' sorted runs, then the distinct lines that
# comm reads) and more for DuckDB (7 x SIZE on the 200 MB pair with a 512 MiB limit: its tables
# and every sort of the five results spill). The script refuses to start with less than 10 x SIZE
# free (8 x SIZE when the pair is there already): some 60 GB for 6 GB inputs.
#
# Exits 1 when a program failed or wrote other files than linemate, 2 on a setup error.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
dir=${LINEMATE_BENCH_DIR:?set LINEMATE_BENCH_DIR to a folder with room for 10 times LINEMATE_BENCH_SIZE}
size=${LINEMATE_BENCH_SIZE:-6G}
memory=${LINEMATE_BENCH_MEMORY-2G}
runs=${LINEMATE_BENCH_RUNS:-1}
build=${LINEMATE_BENCH_BUILD:-$here/../build/bench}
linemate=$build/linemate generate=$build/bench/generate_pair
peers=$(cd "$build/.." && pwd)/bench-peers

fail() { echo "beyond_memory.sh: $*" >&2; exit 2; }
for tool in "$linemate" "$generate"; do
  [[ -x $tool ]] || fail "$tool is missing; build the bench preset first"
done
for tool in hyperfine python3 node npm sort comm awk; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
"$here/peers/install_duckdb.sh" "$peers" || fail "the DuckDB install failed"

bytes_of() {  # text suffix-base: the number of bytes, K, M and G as powers of the base
  local number=${1%[KkMmGg]} factor=1
  case $1 in
    *[Kk]) factor=$2 ;; *[Mm]) factor=$(($2 * $2)) ;; *[Gg]) factor=$(($2 * $2 * $2)) ;;
  esac
  [[ $number =~ ^[0-9]+$ ]] || fail "not a size: $1"
  echo $((number * factor))
}
size_bytes=$(bytes_of "$size" 1000)
budget=''
[[ -z $memory ]] || budget=$(bytes_of "$memory" 1024)

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
temp=${LINEMATE_BENCH_TEMP:-$dir/tmp}
mkdir -p "$temp"
temp=$(cd "$temp" && pwd)
pair=$dir/log-$size
mkdir -p "$pair"

free=$(($(df --output=avail -k "$dir" | tail -1) * 1024))
need=$((8 * size_bytes))
[[ -f $pair/a.txt && -f $pair/b.txt ]] || need=$((need + 2 * size_bytes))
((free >= need)) || fail "$dir has $((free >> 20)) MiB free, the benchmark needs about $((need >> 20)) MiB"

if [[ ! -f $pair/a.txt || ! -f $pair/b.txt ]]; then
  echo "== generating the log pair, $size a file, in $pair"
  "$generate" log "$size" "$pair/a.txt.part" "$pair/b.txt.part"
  mv "$pair/b.txt.part" "$pair/b.txt"
  mv "$pair/a.txt.part" "$pair/a.txt"
fi
lines=$(($(tr -cd '\n' <"$pair/a.txt" | wc -c) + $(tr -cd '\n' <"$pair/b.txt" | wc -c)))
input_bytes=$(($(stat -c %s "$pair/a.txt") + $(stat -c %s "$pair/b.txt")))

result_files='a.duplicate.txt a.difference.txt b.duplicate.txt b.difference.txt a.samevalue.txt'
tools=(linemate skilled duckdb)
command_for() {  # tool folder: the command, its settings passed through env
  local limits=()
  case $1 in
    linemate)
      [[ -z $budget ]] || limits=("LINEMATE_MEMORY=$budget")
      echo "env TMPDIR=$temp ${limits[*]} $linemate $2/a.txt $2/b.txt" ;;
    skilled)
      [[ -z $budget ]] || limits=("LINEMATE_BENCH_MEMORY=$budget")
      echo "env LINEMATE_BENCH_TEMP=$temp ${limits[*]} $here/peers/gnu_skilled.sh $2/a.txt $2/b.txt --parallel=$(nproc)" ;;
    duckdb)
      [[ -z $budget ]] || limits=("LINEMATE_BENCH_MEMORY=$budget")
      echo "env LINEMATE_BENCH_TEMP=$temp ${limits[*]} node $here/peers/duckdb_peer.mjs $peers $2/a.txt $2/b.txt" ;;
  esac
}
[[ $dir$temp$here$build != *[[:space:]]* ]] || fail "the folders must not hold spaces"

failed=0
for tool in "${tools[@]}"; do
  work=$pair/$tool
  mkdir -p "$work"
  ln -f "$pair/a.txt" "$work/a.txt"
  ln -f "$pair/b.txt" "$work/b.txt"
  rm -f "$work/usage.log"
  # No result of an earlier run may stand in for one that this run failed to write, and no
  # leftover in the temporary folder may count towards this run's peak.
  # The results of the run before are written out first: no run pays for another's writes.
  prepare="cd $work && rm -f $result_files && find $temp -mindepth 1 -delete && sync"
  [[ ${LINEMATE_BENCH_DROP_CACHES:-0} != 1 ]] || prepare+=" && sync && echo 3 >/proc/sys/vm/drop_caches"
  echo "== $tool"
  if ! hyperfine --style basic --warmup 0 --runs "$runs" --prepare "$prepare" \
    --export-json "$work/times.json" -n "$tool" \
    "python3 $here/peak_usage.py $work/usage.log $temp -- $(command_for "$tool" "$work") >/dev/null"; then
    echo "FAILED: $tool" >&2
    failed=1
    rm -f "$work/times.json"
    continue
  fi
  [[ $tool == linemate ]] && continue
  if [[ ! -f $pair/linemate/times.json ]]; then
    echo "   not checked: linemate failed"
  else
    for f in $result_files; do
      cmp -s "$pair/linemate/$f" "$work/$f" ||
        { echo "MISMATCH: $tool/$f differs from linemate/$f" >&2; failed=1; }
    done
  fi
  # Only linemate's results stay, for the next program's check.
  (cd "$work" && rm -f $result_files)
done
find "$temp" -mindepth 1 -delete

{
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'),"
  echo "linemate at commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown);"
  limit="not limited"
  [[ -z $budget ]] || limit="$budget bytes ($memory) a program"
  echo "log pair of $size a file ($input_bytes bytes, $lines lines in both), memory $limit," \
    "$runs run(s) each, no warm-up."
  echo
  python3 "$here/beyond_memory_table.py" "$pair" "${tools[@]}"
}
if ((failed)); then
  echo "beyond_memory.sh: a program failed or wrote other results than linemate" >&2
  exit 1
fi
echo "beyond_memory.sh: all programs wrote the same results"
