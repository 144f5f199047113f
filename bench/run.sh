#!/usr/bin/env bash
# Runs linemate and the programs a user would use instead on the same generated pairs, checks that
# all of them wrote the same five files, and prints a table of median times with the ratios
# against linemate, and linemate's peak memory.
#
#   bench/run.sh [-s SIZES] [-k KINDS] [-r RUNS] [-R SLOW_RUNS] [-w DIR] [-b BUILD] [-o TABLE]
#
# SIZES: comma-separated first-input sizes (10M,100M,1G; default 100M); KINDS: log,ids,sjis (all
# by default); RUNS: timed runs of linemate and the floor (default 5, after one warm-up);
# SLOW_RUNS: timed runs of the GNU pipelines and Python (default 3, after one warm-up, none when
# 1); DIR: where the pairs and results go (default /tmp/linemate-bench); BUILD: the build folder of
# the bench preset; TABLE: a file that receives the markdown table as well.
# Exits 1 when any result file differs, 2 on a usage or setup error; never because of a time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sizes=100M kinds=log,ids,sjis runs=5 slow_runs=3 dir=/tmp/linemate-bench
build=$here/../build/bench table=''
while getopts s:k:r:R:w:b:o: opt; do
  case $opt in
    s) sizes=$OPTARG ;; k) kinds=$OPTARG ;; r) runs=$OPTARG ;; R) slow_runs=$OPTARG ;;
    w) dir=$OPTARG ;; b) build=$OPTARG ;; o) table=$OPTARG ;; *) exit 2 ;;
  esac
done
linemate=$build/linemate generate=$build/bench/generate_pair floor=$build/bench/floor
for tool in "$linemate" "$generate" "$floor"; do
  [[ -x $tool ]] || { echo "run.sh: $tool is missing; build the bench preset first" >&2; exit 2; }
done
for tool in hyperfine python3 /usr/bin/time sort comm uniq tr sed; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 2; }
done
mkdir -p "$dir"
results=$(mktemp)
trap 'rm -f "$results"' EXIT
mismatch=0

tools=(linemate gnu gnu1 python floor)
declare -A label=([linemate]=linemate [gnu]="GNU default" [gnu1]="GNU --parallel=1"
  [python]=Python [floor]=floor)
command_for() {  # tool folder
  case $1 in
    linemate) echo "$linemate $2/a.txt $2/b.txt >/dev/null" ;;
    gnu) echo "$here/gnu_pipeline.sh $2/a.txt $2/b.txt" ;;
    gnu1) echo "$here/gnu_pipeline.sh $2/a.txt $2/b.txt --parallel=1" ;;
    python) echo "python3 $here/counter.py $2/a.txt $2/b.txt" ;;
    floor) echo "$floor $2/a.txt $2/b.txt" ;;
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
      ln -f "$pair/a.txt" "$pair/$tool/a.txt"
      ln -f "$pair/b.txt" "$pair/$tool/b.txt"
    done

    echo "== $kind $size: timing"
    # Python's objects take some 250 bytes a line: where that exceeds the memory available, the
    # script would only measure the swap or the out-of-memory killer, and it is left out.
    available=$(($(sed -n 's/^MemAvailable: *\([0-9]*\) kB/\1/p' /proc/meminfo) * 1024))
    checked=(gnu gnu1 python)
    if (((lines_a + lines_b) * 250 > available)); then
      echo "   Python left out: $((lines_a + lines_b)) lines need more memory than is available"
      checked=(gnu gnu1)
    fi
    fast=() slow=()
    for tool in "${tools[@]}"; do
      case $tool in
        linemate | floor) fast+=(-n "$tool" "$(command_for "$tool" "$pair/$tool")") ;;
        python)
          if [[ " ${checked[*]} " == *" python "* ]]; then
            slow+=(-n "$tool" "$(command_for "$tool" "$pair/$tool")")
          fi
          ;;
        *) slow+=(-n "$tool" "$(command_for "$tool" "$pair/$tool")") ;;
      esac
    done
    hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$pair/fast.json" "${fast[@]}"
    if ((slow_runs > 1)); then
      hyperfine --style basic --warmup 1 --runs "$slow_runs" --export-json "$pair/slow.json" "${slow[@]}"
    else
      hyperfine --style basic --runs 1 --export-json "$pair/slow.json" "${slow[@]}"
    fi

    echo "== $kind $size: checking the results"
    for tool in "${checked[@]}"; do
      for f in $result_files; do
        if ! cmp -s "$pair/linemate/$f" "$pair/$tool/$f"; then
          echo "MISMATCH: $kind $size: $tool/$f differs from linemate/$f" >&2
          mismatch=1
        fi
      done
    done
    for f in a b; do
      cmp -s "$pair/floor/$f.txt" "$pair/floor/$f.txt.floor" ||
        { echo "MISMATCH: $kind $size: the floor did not copy $f.txt" >&2; mismatch=1; }
    done
    rm -f "$pair/floor/a.txt.floor" "$pair/floor/b.txt.floor"
    peak=$(/usr/bin/time -f %M "$linemate" "$pair/linemate/a.txt" "$pair/linemate/b.txt" 2>&1 >/dev/null | tail -1)
    echo "$kind $size $bytes $((lines_a + lines_b)) $peak $pair/fast.json $pair/slow.json" >>"$results"
  done
done

{
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'),"
  echo "linemate at commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)."
  echo
  python3 "$here/table.py" "$results"
} | tee ${table:+"$table"}
if ((mismatch)); then
  echo "run.sh: some results differ from linemate's" >&2
  exit 1
fi
echo "run.sh: all programs wrote the same results"
