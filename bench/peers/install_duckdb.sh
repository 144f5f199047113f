#!/usr/bin/env bash
# Installs DuckDB's npm package, at the version the figures in RESULTS.md were measured with, into
# the folder PEERS, where peers/duckdb_peer.mjs loads it. A folder that holds another version gets
# this one instead, so that a rerun measures the same program.
#
#   bench/peers/install_duckdb.sh PEERS
set -euo pipefail
package=@duckdb/node-api version=1.5.6-r.1 # DuckDB 1.5.6
peers=$1
installed=$peers/node_modules/$package/package.json
if [[ -f $installed ]] && grep -q "\"version\": \"$version\"" "$installed"; then exit 0; fi
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are missing" >&2; exit 1; }
echo "== installing DuckDB (npm install --prefix $peers $package@$version)"
npm install --prefix "$peers" --no-audit --no-fund --save-exact "$package@$version" >/dev/null
