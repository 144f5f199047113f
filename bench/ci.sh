#!/usr/bin/env bash
# The benchmark in CI: installs what it needs, builds the bench preset and runs the 100 MB
# comparison of linemate with the GNU pipelines, DuckDB (node and npm from Debian, DuckDB itself
# from npm), Python and the machine's limits. Prints the tables of times for the log; exits
# non-zero only when some program's results differ from linemate's (or the benchmark cannot run at
# all), never because of a time. Then, with the DuckDB that the benchmark installed, the SQL of
# doc/past-one-machine.md must give linemate's five files (a few seconds).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
[[ -f /usr/include/benchmark/benchmark.h ]] || missing+=(libbenchmark-dev)
[[ -x /usr/bin/time ]] || missing+=(time)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y "${missing[@]}" >/dev/null || { apt-get update >/dev/null && apt-get install -y "${missing[@]}" >/dev/null; }
fi

echo "== bench: build"
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/linemate-ci-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "== bench: 100 MB pairs, $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p')"
# Two timed runs of linemate, the skilled GNU pipeline and DuckDB, one of each slower peer: enough
# for CI's log. The generated kinds only: each real pair (-k source,jdict) adds about 70 s at
# 100 MB on 15 cores (the peers take most of it).
bench/run.sh -s 100M -r 2 -R 1 -w "$work"

echo "== the SQL of doc/past-one-machine.md in DuckDB"
node tests/sql_page_test.mjs build/bench-peers build/bench/linemate doc/past-one-machine.md examples
