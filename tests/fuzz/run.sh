#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, ASan/UBSan) and runs each, all at once, for
# SECONDS (default 60) from a copy of its committed corpus. A crash or a mismatch with a target's
# model fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
build=build/fuzz/tests/fuzz
if ! command -v clang++ >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  apt-get update && apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
targets=(split_lines command_line marked_file_name comparison unpack_block)
for target in "${targets[@]}"; do
  cp -r "tests/fuzz/corpus/$target" "$work/$target"
  (cd "$work" && "$OLDPWD/$build/fuzz_$target" -max_total_time="$seconds" -max_len=4096 \
     -print_final_stats=1 "$target" >"$target.log" 2>&1; echo $? >"$target.rc") &
done
wait
failed=0
for target in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || echo "?")
  if [ "$(cat "$work/$target.rc")" = 0 ]; then
    echo "fuzz_$target: $runs executions, no failure"
  else
    echo "fuzz_$target FAILED after $runs executions:"
    tail -n 30 "$work/$target.log"
    failed=1
  fi
done
exit $failed
