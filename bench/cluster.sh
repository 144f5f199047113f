#!/usr/bin/env bash
# cluster/linemate_cluster.py on a generated pair with 1, 2, 4 and 8 local workers, timed with
# hyperfine beside linemate on the same pair; each run's five files are checked against linemate's.
#
#   bench/cluster.sh            # the 1 GB log pair, one timed run of each
#
# Settings: LINEMATE_BENCH_SIZE (default 1G), LINEMATE_BENCH_KIND (log), LINEMATE_BENCH_WORKERS
# ("1 2 4 8"), LINEMATE_BENCH_RUNS (1), LINEMATE_BENCH_DIR (/tmp/linemate-bench),
# LINEMATE_BENCH_BUILD (build/bench: the bench preset, for linemate and generate_pair).
# Each count of workers starts its own local cluster, so its time includes starting the workers.
set -euo pipefail
cd "$(dirname "$0")/.."
repository=$PWD

size=${LINEMATE_BENCH_SIZE:-1G}
kind=${LINEMATE_BENCH_KIND:-log}
workers=${LINEMATE_BENCH_WORKERS:-1 2 4 8}
runs=${LINEMATE_BENCH_RUNS:-1}
build=${LINEMATE_BENCH_BUILD:-build/bench}
pair=${LINEMATE_BENCH_DIR:-/tmp/linemate-bench}/cluster-$kind-$size
python=/usr/bin/python3  # Debian's, with python3-distributed

for tool in "$build/linemate" "$build/bench/generate_pair"; do
  [[ -x $tool ]] || { echo "cluster.sh: $tool is missing; build the bench preset first" >&2; exit 2; }
done
mkdir -p "$pair/linemate" "$pair/cluster"
if [[ ! -f $pair/a.txt ]]; then
  echo "generating the $kind pair of $size into $pair"
  "$build/bench/generate_pair" "$kind" "$size" "$pair/a.txt" "$pair/b.txt"
fi
ln -sf ../a.txt "$pair/linemate/a.txt"
ln -sf ../b.txt "$pair/linemate/b.txt"

commands=("cd $pair/linemate && $repository/$build/linemate a.txt b.txt")
names=(linemate)
for n in $workers; do
  commands+=("cd $pair && $python $repository/cluster/linemate_cluster.py --workers $n --out cluster a.txt b.txt")
  names+=("cluster, $n workers")
done

results=(a.duplicate.txt a.difference.txt a.samevalue.txt b.duplicate.txt b.difference.txt)
check_cluster_files() {
  for result in "${results[@]}"; do
    cmp "$pair/linemate/$result" "$pair/cluster/$result" || { echo "cluster.sh: $result differs" >&2; exit 1; }
  done
}

json=$pair/times.json
declare -a medians
for i in "${!commands[@]}"; do
  hyperfine --runs "$runs" --export-json "$json" --command-name "${names[$i]}" "${commands[$i]}" >&2
  medians[$i]=$($python -c 'import json,sys; print("%.2f" % json.load(open(sys.argv[1]))["results"][0]["median"])' "$json")
  if (( i > 0 )); then check_cluster_files; rm -f "$pair/cluster/"*; fi
done

echo "| program | time | / linemate |"
echo "|---|---:|---:|"
for i in "${!commands[@]}"; do
  ratio=$($python -c 'import sys; print("%.1f" % (float(sys.argv[1]) / float(sys.argv[2])))' "${medians[$i]}" "${medians[0]}")
  echo "| ${names[$i]} | ${medians[$i]} s | $ratio |"
done
