#!/usr/bin/env bash
# All of CI, about 15-20 minutes on 15 cores: installs what is missing, checks the formatting,
# builds and tests four presets (release, windows under Wine, sanitize, threads), tests the cluster
# program of cluster/ on a local Dask cluster against the release program, runs the slow
# tests where there is room, every fuzz target and the benchmark on 100 MB pairs with its SQL test.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine}"

echo "== formatting"
clang-format --dry-run --Werror $(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h')
echo "== includes against the order of the folders (doc/architecture.md)"
python3 tools/check_includes.py

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== preparing the Wine prefix $WINEPREFIX"
  LC_ALL=ja_JP.UTF-8 wineboot -i >/dev/null 2>&1 </dev/null
  # Let wineboot's own server end, so that the persistent one below is the one the tests use.
  wineserver -w >/dev/null 2>&1 </dev/null || true
fi
# A persistent wineserver makes each Wine start take a fraction of a second instead of about one.
LC_ALL=ja_JP.UTF-8 wineserver -p >/dev/null 2>&1 </dev/null || true
# Wine's own services start with the first program and stay with the persistent server; started
# here, they hold /dev/null, not the output pipe of ctest, which would otherwise wait for them.
LC_ALL=ja_JP.UTF-8 wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

for preset in release windows sanitize threads; do
  echo "== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset: test"
  # Every test works in a folder of its own: they run side by side, one for each core.
  ctest --preset "$preset" --parallel "$(nproc)"
done

echo "== cluster: linemate_cluster.py on a local cluster of three workers, against linemate"
# Debian's interpreter, which has python3-distributed, whatever python3 comes first on the PATH.
LINEMATE_PROGRAM="$PWD/build/release/linemate" /usr/bin/python3 -m unittest discover -s cluster/tests

echo "== release: the slow tests (an input over 2 GiB, one over 4.5 GiB)"
# One after the other: the larger writes about 9.7 GB into the temporary folder, and the program
# holds about 6 GiB of memory.
free_kib=$(df --output=avail -k "${TMPDIR:-/tmp}" | tail -n 1)
if [ "$free_kib" -ge $((11 * 1024 * 1024)) ]; then
  LINEMATE_SLOW_TESTS=1 LINEMATE_PROGRAM="$PWD/build/release/linemate" TZ=UTC LC_ALL=C \
    build/release/tests/e2e_tests --gtest_filter='Slow*'
else
  echo "skipped: only $((free_kib / 1024)) MiB free in ${TMPDIR:-/tmp}, the slow tests need 11 GiB"
fi

echo "== fuzzing, ${LINEMATE_FUZZ_SECONDS:-60} s a target"
tests/fuzz/run.sh "${LINEMATE_FUZZ_SECONDS:-60}"

echo "== benchmark on 100 MB pairs (fails only when the outputs disagree)"
bench/ci.sh
