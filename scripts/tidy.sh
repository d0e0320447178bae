#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the sources of engine/ and framework/ using the
# build's compile_commands.json. `scripts/tidy.sh [build-dir] [path-regex]`; the
# default build dir is build/. Exits non-zero when clang-tidy reports a finding. TIDY_JOBS sets
# how many files are checked at once (6; CI uses every core).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
filter=${2:-'/(engine|framework)/.*\.cpp$'}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json missing (configure the build first)" >&2
  exit 2
fi
if ! command -v run-clang-tidy >/dev/null; then
  echo "tidy: run-clang-tidy missing (scripts/setup.sh installs clang-tidy)" >&2
  exit 2
fi
jobs=${TIDY_JOBS:-6}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
run-clang-tidy -quiet -p "$build" -j "$jobs" "$(pwd)$filter" >"$out" 2>/dev/null || true
# run-clang-tidy colours its output whatever the terminal: strip the colour codes before reading.
sed -E 's/\x1b\[[0-9;]*m//g' "$out" | grep -E '^/.*: (warning|error):' | sort -u >"$out.findings" || true
count=$(wc -l <"$out.findings")
cat "$out.findings"
if [ "$count" -ne 0 ]; then
  echo "tidy: $count finding(s); by check:"
  grep -oE '\[[a-z0-9.,-]+\]$' "$out.findings" | sort | uniq -c | sort -rn
  rm -f "$out.findings"
  exit 1
fi
rm -f "$out.findings"
echo "tidy: no findings"
