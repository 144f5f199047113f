#!/usr/bin/env bash
# Runs linemate and the programs a user would use instead on the same generated pairs, checks that
# all of them wrote the same five files, and prints tables of median times with the ratios
# against linemate, and peak memory.
#
#   bench/run.sh [-s SIZES] [-k KINDS] [-r RUNS] [-R SLOW_RUNS] [-w DIR] [-b BUILD] [-o TABLE] [-t]
#
# SIZES: comma-separated first-input sizes (10M,100M,1G; default 100M); KINDS: log,ids,sjis (all
# by default); RUNS: timed runs of linemate, the floors, the skilled GNU pipeline and DuckDB
# (default 5, after one warm-up); SLOW_RUNS: timed runs of the naive GNU pipeline and Python
# (default 3, after one warm-up, none when 1); DIR: where the pairs and results go (default
# /tmp/linemate-bench); BUILD: the build folder of the bench preset; TABLE: a file that receives
# the markdown tables as well; -t: also runs linemate with LINEMATE_THREADS at 1, 2, 4, 8 and all
# cores (those below the count of cores, and that count) and prints the thread-scaling table.
# DuckDB comes from npm into BUILD/../bench-peers on first use; without node and npm it is left
# out, with a note. Exits 1 when any result file differs, 2 on a usage or setup error; never
# because of a time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sizes=100M kinds=log,ids,sjis runs=5 slow_runs=3 dir=/tmp/linemate-bench
build=$here/../build/bench table='' scaling=0
while getopts s:k:r:R:w:b:o:t opt; do
  case $opt in
    s) sizes=$OPTARG ;; k) kinds=$OPTARG ;; r) runs=$OPTARG ;; R) slow_runs=$OPTARG ;;
    w) dir=$OPTARG ;; b) build=$OPTARG ;; o) table=$OPTARG ;; t) scaling=1 ;; *) exit 2 ;;
  esac
done
linemate=$build/linemate generate=$build/bench/generate_pair floor=$build/bench/floor
for tool in "$linemate" "$generate" "$floor"; do
  [[ -x $tool ]] || { echo "run.sh: $tool is missing; build the bench preset first" >&2; exit 2; }
done
for tool in hyperfine python3 /usr/bin/time sort comm uniq tr sed awk grep; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 2; }
done

# DuckDB: the npm package, installed once beside the build.
peers=$(cd "$build/.." && pwd)/bench-peers duckdb=0
if [[ -d $peers/node_modules/@duckdb/node-api ]]; then
  duckdb=1
elif command -v node >/dev/null && command -v npm >/dev/null; then
  echo "== installing DuckDB (npm install --prefix $peers @duckdb/node-api)"
  npm install --prefix "$peers" --no-audit --no-fund @duckdb/node-api >/dev/null && duckdb=1
fi
((duckdb)) || echo "run.sh: DuckDB left out: node and npm are missing, or the install failed" >&2

mkdir -p "$dir"
results=$(mktemp)
trap 'rm -f "$results"' EXIT
mismatch=0

cores=$(nproc)
thread_counts=()
for n in 1 2 4 8; do
  if ((n < cores)); then thread_counts+=("$n"); fi
done
thread_counts+=("$cores")
tools=(linemate floor pfloor skilled skilled1 duckdb naive naive1 python)
if ((scaling)); then for n in "${thread_counts[@]}"; do tools+=("threads$n"); done; fi
command_for() {  # tool folder
  case $1 in
    linemate) echo "$linemate $2/a.txt $2/b.txt >/dev/null" ;;
    floor) echo "$floor $2/a.txt $2/b.txt" ;;
    pfloor) echo "$floor --parallel $2/a.txt $2/b.txt" ;;
    skilled) echo "$here/peers/gnu_skilled.sh $2/a.txt $2/b.txt" ;;
    skilled1) echo "$here/peers/gnu_skilled.sh $2/a.txt $2/b.txt --parallel=1" ;;
    duckdb) echo "node $here/peers/duckdb_peer.mjs $peers $2/a.txt $2/b.txt" ;;
    naive) echo "$here/peers/gnu_pipeline.sh $2/a.txt $2/b.txt" ;;
    naive1) echo "$here/peers/gnu_pipeline.sh $2/a.txt $2/b.txt --parallel=1" ;;
    python) echo "python3 $here/peers/counter.py $2/a.txt $2/b.txt" ;;
    threads*) echo "LINEMATE_THREADS=${1#threads} $linemate $2/a.txt $2/b.txt >/dev/null" ;;
  esac
}
result_files='a.duplicate.txt a.difference.txt b.duplicate.txt b.difference.txt a.samevalue.txt'

for size in ${sizes//,/ }; do
  for kind in ${kinds//,/ }; do
    pair=$dir/$kind-$size
    mkdir -p "$pair"
    if [[ ! -f $pair/a.txt || ! -f $pair/b.txt ]]; then
      echo "== generating $kind $size"
      "$generate" "$kind" "$size" "$pair/a.txt" "$pair/b.txt"
    fi
    lines_a=$(tr -cd '\n' <"$pair/a.txt" | wc -c) lines_b=$(tr -cd '\n' <"$pair/b.txt" | wc -c)
    bytes=$(($(stat -c %s "$pair/a.txt") + $(stat -c %s "$pair/b.txt")))
    for tool in "${tools[@]}"; do
      mkdir -p "$pair/$tool"
      # No result of an earlier run may stand in for one that this run failed to write.
      (cd "$pair/$tool" && rm -f $result_files)
      ln -f "$pair/a.txt" "$pair/$tool/a.txt"
      ln -f "$pair/b.txt" "$pair/$tool/b.txt"
    done

    echo "== $kind $size: timing"
    # Python's objects take some 250 bytes a line: where that exceeds the memory available, the
    # script would only measure the swap or the out-of-memory killer, and it is left out.
    available=$(($(sed -n 's/^MemAvailable: *\([0-9]*\) kB/\1/p' /proc/meminfo) * 1024))
    run=()
    for tool in "${tools[@]}"; do
      case $tool in
        python)
          if (((lines_a + lines_b) * 250 > available)); then
            echo "   Python left out: $((lines_a + lines_b)) lines need more memory than is available"
            continue
          fi
          ;;
        # DuckDB's CSV reader takes UTF-8 only.
        duckdb) ((duckdb)) && [[ $kind != sjis ]] || continue ;;
      esac
      run+=("$tool")
    done
    fast=() slow=()
    for tool in "${run[@]}"; do
      case $tool in
        naive | naive1 | python) slow+=(-n "$tool" "$(command_for "$tool" "$pair/$tool")") ;;
        *) fast+=(-n "$tool" "$(command_for "$tool" "$pair/$tool")") ;;
      esac
    done
    hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$pair/fast.json" "${fast[@]}"
    if ((slow_runs > 1)); then
      hyperfine --style basic --warmup 1 --runs "$slow_runs" --export-json "$pair/slow.json" "${slow[@]}"
    else
      hyperfine --style basic --runs 1 --export-json "$pair/slow.json" "${slow[@]}"
    fi

    echo "== $kind $size: checking the results"
    for tool in "${run[@]}"; do
      [[ $tool == linemate || $tool == *floor ]] && continue
      for f in $result_files; do
        if ! cmp -s "$pair/linemate/$f" "$pair/$tool/$f"; then
          echo "MISMATCH: $kind $size: $tool/$f differs from linemate/$f" >&2
          mismatch=1
        fi
      done
    done
    for tool in floor pfloor; do
      for f in a b; do
        cmp -s "$pair/$tool/$f.txt" "$pair/$tool/$f.txt.floor" ||
          { echo "MISMATCH: $kind $size: $tool did not copy $f.txt" >&2; mismatch=1; }
      done
      rm -f "$pair/$tool/a.txt.floor" "$pair/$tool/b.txt.floor"
    done
    peak=$(/usr/bin/time -f %M "$linemate" "$pair/linemate/a.txt" "$pair/linemate/b.txt" 2>&1 >/dev/null | tail -1)
    duckdb_peak=-
    if [[ " ${run[*]} " == *" duckdb "* ]]; then
      duckdb_peak=$(/usr/bin/time -f %M node "$here/peers/duckdb_peer.mjs" "$peers" "$pair/duckdb/a.txt" \
        "$pair/duckdb/b.txt" 2>&1 >/dev/null | tail -1)
    fi
    echo "$kind $size $bytes $((lines_a + lines_b)) $peak $duckdb_peak $pair/fast.json $pair/slow.json" >>"$results"
  done
done

{
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'),"
  echo "linemate at commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)."
  echo
  python3 "$here/table.py" "$results" "$cores"
} | tee ${table:+"$table"}
if ((mismatch)); then
  echo "run.sh: some results differ from linemate's" >&2
  exit 1
fi
echo "run.sh: all programs wrote the same results"
