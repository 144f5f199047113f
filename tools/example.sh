#!/usr/bin/env bash
# Builds the native program and runs it on the two example files in a fresh temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v cmake >/dev/null || ! command -v g++ >/dev/null || ! command -v make >/dev/null || [ ! -f /usr/src/googletest/CMakeLists.txt ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update && apt-get install -y --no-install-recommends cmake g++ make googletest
fi
cmake --preset release >/dev/null
cmake --build --preset release --target linemate -j"$(nproc)"

folder=$(mktemp -d)
cp examples/a.txt examples/b.txt "$folder"
cd "$folder"
set +e
"$OLDPWD/build/release/linemate" a.txt b.txt
echo "exit code: $?"
set -e
for file in a.duplicate.txt a.difference.txt b.duplicate.txt b.difference.txt a.samevalue.txt; do
  echo "--- $file"
  tr -d '\r' < "$file"
done
echo "(results are in $folder)"
