#!/usr/bin/env bash
# Runs linemate and the programs a user would use instead on the same pairs, checks that all of
# them wrote the same five files, measures the machine's limits for each pair, and prints tables
# of median times with the ratios against linemate, and peak memory.
#
#   bench/run.sh [-s SIZES] [-k KINDS] [-r RUNS] [-R SLOW_RUNS] [-c CORES] [-w DIR] [-b BUILD]
#                [-o TABLE] [-t]
#
# SIZES: comma-separated first-input sizes (10M,100M,1G; default 100M); KINDS: the generated log,
# ids and sjis (the default), the real source and jdict (real_pair.sh, and real_pair.sh
# --japanese), and the degenerate kinds of generate_pair.cpp (prefix, long, huge, empty, repeat,
# log-sorted, log-reversed, ...); RUNS: timed runs of linemate, the skilled GNU pipeline and DuckDB (default 5, after
# one warm-up); SLOW_RUNS: timed runs of the naive GNU pipeline and Python (default 3, after one
# warm-up, none when 1); CORES: every program runs on the first CORES processors only (taskset),
# and is told to use that many threads where it can; DIR: where the pairs and results go (default
# /tmp/linemate-bench); BUILD: the build folder of the bench preset; TABLE: a file that receives
# the markdown tables as well; -t: also runs linemate with LINEMATE_THREADS at 1, 2, 4, 8 and all
# cores (those below the count of cores, and that count) and prints the thread-scaling table.
# DuckDB comes from npm into BUILD/../bench-peers on first use; without node and npm it is left
# out, with a note, as it is from the pairs it cannot read. The programs run in turn, one run of
# each a round, and fresh memory is touched and given back before every run (time_in_turn). Exits
# 1 when any result file differs, 2 on a usage or setup error; never because of a time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sizes=100M kinds=log,ids,sjis runs=5 slow_runs=3 dir=/tmp/linemate-bench
build=$here/../build/bench table='' scaling=0 cores=''
while getopts s:k:r:R:c:w:b:o:t opt; do
  case $opt in
    s) sizes=$OPTARG ;; k) kinds=$OPTARG ;; r) runs=$OPTARG ;; R) slow_runs=$OPTARG ;;
    c) cores=$OPTARG ;; w) dir=$OPTARG ;; b) build=$OPTARG ;; o) table=$OPTARG ;; t) scaling=1 ;;
    *) exit 2 ;;
  esac
done
for kind in ${kinds//,/ }; do
  case $kind in
    log | ids | sjis | source | jdict) ;;
    repeat | prefix | long | huge | empty) ;;
    log-sorted | log-reversed | ids-sorted | ids-reversed | sjis-sorted | sjis-reversed) ;;
    *) echo "run.sh: unknown kind $kind (log, ids, sjis, source, jdict, or a degenerate kind of generate_pair.cpp)" >&2; exit 2 ;;
  esac
done
if [[ -n $cores ]] && { [[ ! $cores =~ ^[1-9][0-9]*$ ]] || ((cores > $(nproc))); }; then
  echo "run.sh: -c takes a count of cores from 1 to $(nproc)" >&2
  exit 2
fi
linemate=$build/linemate generate=$build/bench/generate_pair limits=$build/bench/machine_limits
touch=$build/bench/touch_memory
for tool in "$linemate" "$generate" "$limits" "$touch"; do
  [[ -x $tool ]] || { echo "run.sh: $tool is missing; build the bench preset first" >&2; exit 2; }
done
for tool in hyperfine python3 /usr/bin/time sort comm uniq tr sed awk grep taskset; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 2; }
done

# DuckDB: the npm package, installed once beside the build.
peers=$(cd "$build/.." && pwd)/bench-peers duckdb=0
"$here/peers/install_duckdb.sh" "$peers" && duckdb=1
((duckdb)) || echo "run.sh: DuckDB left out: node and npm are missing, or the install failed" >&2

mkdir -p "$dir"
results=$(mktemp) notes=$(mktemp)
trap 'rm -f "$results" "$notes"' EXIT
mismatch=0
note() {  # text...: shown now and under the tables
  echo "   $*"
  echo "$*" >>"$notes"
}

# With -c every program runs on the first CORES processors, and those that take a thread count
# get it: linemate LINEMATE_THREADS, GNU sort --parallel, DuckDB LINEMATE_BENCH_THREADS. The
# strings go into hyperfine's commands, the array runs a program here.
pin='' sort_parallel=() linemate_env='' duckdb_env='' pinned=(env)
if [[ -n $cores ]]; then
  pin="taskset -c 0-$((cores - 1)) " sort_parallel=("--parallel=$cores")
  linemate_env="LINEMATE_THREADS=$cores " duckdb_env="LINEMATE_BENCH_THREADS=$cores "
  pinned=(env "LINEMATE_THREADS=$cores" "LINEMATE_BENCH_THREADS=$cores" taskset -c "0-$((cores - 1))")
else
  cores=$(nproc)
fi
thread_counts=()
for n in 1 2 4 8; do
  if ((n < cores)); then thread_counts+=("$n"); fi
done
thread_counts+=("$cores")
tools=(linemate skilled skilled1 duckdb naive naive1 python)
if ((scaling)); then for n in "${thread_counts[@]}"; do tools+=("threads$n"); done; fi
command_for() {  # tool folder
  case $1 in
    linemate) echo "$linemate_env$pin$linemate $2/a.txt $2/b.txt >/dev/null" ;;
    skilled) echo "$pin$here/peers/gnu_skilled.sh $2/a.txt $2/b.txt ${sort_parallel[*]}" ;;
    skilled1) echo "$pin$here/peers/gnu_skilled.sh $2/a.txt $2/b.txt --parallel=1" ;;
    duckdb) echo "$duckdb_env${pin}node $here/peers/duckdb_peer.mjs $peers $2/a.txt $2/b.txt" ;;
    naive) echo "$pin$here/peers/gnu_pipeline.sh $2/a.txt $2/b.txt ${sort_parallel[*]}" ;;
    naive1) echo "$pin$here/peers/gnu_pipeline.sh $2/a.txt $2/b.txt --parallel=1" ;;
    python) echo "${pin}python3 $here/peers/counter.py $2/a.txt $2/b.txt" ;;
    threads*) echo "LINEMATE_THREADS=${1#threads} $pin$linemate $2/a.txt $2/b.txt >/dev/null" ;;
  esac
}
result_paths=(a.duplicate.txt a.difference.txt b.duplicate.txt b.difference.txt a.samevalue.txt)

# Times the commands (hyperfine's -n NAME COMMAND pairs) in turn, one run of each a round, ROUNDS
# rounds after WARMUP untimed ones: the machine's speed drifts, and each program meets it as the
# others do. Before every run fresh memory of TOUCH bytes is touched and given back
# (touch_memory.cpp): a program that follows one that freed gigabytes would otherwise wait for the
# host to back its memory again. Writes one hyperfine export with every command's times to OUT.
time_in_turn() {  # OUT ROUNDS WARMUP TOUCH -n NAME COMMAND ...
  local out=$1 rounds=$2 warmup=$3 touch_bytes=$4 r
  shift 4
  local parts=()
  for ((r = 1 - warmup; r <= rounds; r++)); do
    hyperfine --style basic --runs 1 --prepare "$touch $touch_bytes" --export-json "$out.$r" "$@"
    if ((r >= 1)); then parts+=("$out.$r"); fi
  done
  python3 - "$out" "${parts[@]}" <<'PYTHON'
import json, sys
times = {}
for path in sys.argv[2:]:
    with open(path) as f:
        for result in json.load(f)["results"]:
            times.setdefault(result["command"], []).extend(result["times"])
with open(sys.argv[1], "w") as f:
    json.dump({"results": [{"command": name, "times": t} for name, t in times.items()]}, f)
PYTHON
  for ((r = 1 - warmup; r <= rounds; r++)); do rm -f "$out.$r"; done
}

for size in ${sizes//,/ }; do
  for kind in ${kinds//,/ }; do
    pair=$dir/$kind-$size
    mkdir -p "$pair"
    if [[ ! -f $pair/a.txt || ! -f $pair/b.txt ]]; then
      echo "== making $kind $size"
      # Under other names until both are whole, so that an interrupted run leaves no pair to reuse.
      case $kind in
        source) "$here/real_pair.sh" "$pair/a.new" "$pair/b.new" "$size" ;;
        jdict) "$here/real_pair.sh" --japanese "$pair/a.new" "$pair/b.new" "$size" ;;
        *) "$generate" "$kind" "$size" "$pair/a.new" "$pair/b.new" ;;
      esac
      mv "$pair/a.new" "$pair/a.txt" && mv "$pair/b.new" "$pair/b.txt"
    fi
    lines_a=$(tr -cd '\n' <"$pair/a.txt" | wc -c) lines_b=$(tr -cd '\n' <"$pair/b.txt" | wc -c)
    bytes=$(($(stat -c %s "$pair/a.txt") + $(stat -c %s "$pair/b.txt")))
    for tool in "${tools[@]}"; do
      mkdir -p "$pair/$tool"
      # No result of an earlier run may stand in for one that this run failed to write.
      (cd "$pair/$tool" && rm -f "${result_paths[@]}")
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
            note "Python left out of $kind $size: $((lines_a + lines_b)) lines need more memory" \
              "than is available."
            continue
          fi
          ;;
        duckdb)
          ((duckdb)) || continue
          # Its CSV reader takes UTF-8 only, and one line end an input.
          why=''
          case $kind in
            sjis | jdict) why='it cannot read Shift_JIS text' ;;
            source) why='it cannot read bytes that are not UTF-8, nor CR LF lines among LF lines' ;;
          esac
          if [[ -n $why ]]; then
            note "DuckDB left out of $kind $size: $why."
            continue
          fi
          ;;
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
    # Four times the pair, within half the memory available: more than any program here gives
    # back, its results' pages among it (linemate's memory and its results on the Japanese pair
    # come to more than twice the pair).
    touch_bytes=$((4 * bytes < available / 2 ? 4 * bytes : available / 2))
    time_in_turn "$pair/fast.json" "$runs" 1 "$touch_bytes" "${fast[@]}"
    # The machine's limits for this pair, from linemate's result files, beside its runs; a failure
    # leaves the limit out, it never fails the run.
    limit=-
    if measured=$("${pinned[@]}" "$limits" "$pair/a.txt" "$pair/b.txt" "${result_paths[@]/#/$pair/linemate/}"); then
      read -r _ limit _ <<<"$measured"
    else
      note "The machine's limits for $kind $size could not be measured (machine_limits failed)."
    fi
    time_in_turn "$pair/slow.json" "$slow_runs" $((slow_runs > 1 ? 1 : 0)) "$touch_bytes" "${slow[@]}"

    echo "== $kind $size: checking the results"
    for tool in "${run[@]}"; do
      [[ $tool == linemate ]] && continue
      for f in "${result_paths[@]}"; do
        if ! cmp -s "$pair/linemate/$f" "$pair/$tool/$f"; then
          echo "MISMATCH: $kind $size: $tool/$f differs from linemate/$f" >&2
          mismatch=1
        fi
      done
    done
    peak=$("${pinned[@]}" /usr/bin/time -f %M "$linemate" "$pair/linemate/a.txt" "$pair/linemate/b.txt" 2>&1 >/dev/null | tail -1)
    duckdb_peak=-
    if [[ " ${run[*]} " == *" duckdb "* ]]; then
      duckdb_peak=$("${pinned[@]}" /usr/bin/time -f %M node "$here/peers/duckdb_peer.mjs" "$peers" \
        "$pair/duckdb/a.txt" "$pair/duckdb/b.txt" 2>&1 >/dev/null | tail -1)
    fi
    echo "$kind $size $bytes $((lines_a + lines_b)) $peak $duckdb_peak $limit $pair/fast.json $pair/slow.json" >>"$results"
  done
done

{
  where="$(nproc) cores"
  [[ -z $pin ]] || where="$cores of $(nproc) cores (${pin% }, $cores threads where a program takes a count)"
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $where, $(lscpu | sed -n 's/^Model name: *//p'),"
  echo "linemate at commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)."
  echo
  python3 "$here/table.py" "$results" "$cores" "$notes"
} | tee ${table:+"$table"}
if ((mismatch)); then
  echo "run.sh: some results differ from linemate's" >&2
  exit 1
fi
echo "run.sh: all programs wrote the same results"
