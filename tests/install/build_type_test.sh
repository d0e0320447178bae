#!/usr/bin/env bash
# Configures the tree with each build type a package or a player's build may use and checks
# whether failed engine checks abort: only in the builds made for development.
# Usage: build_type_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
for case in None:OFF Release:OFF MinSizeRel:OFF RelWithDebInfo:ON Debug:ON; do
  type=${case%%:*} expected=${case##*:}
  cmake -S "$source" -B "$work/$type" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DWASHER_TESTS=OFF \
    -DWASHER_BENCH=OFF >"$work-$type.log"
  grep -q "^WASHER_CHECKS:BOOL=$expected$" "$work/$type/CMakeCache.txt" ||
    { echo "build_type_test: $type: checks are not $expected" >&2; exit 1; }
  echo "build_type_test: $type: checks $expected"
done
