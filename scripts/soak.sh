#!/usr/bin/env bash
# The long soak: the bot plays ATTEMPTS attempts (10,000 by default) headless in the sanitizer
# build, checking at every start screen that nodes, tweens, routines and pooled copies are back
# to each level's first count, and reports the peak memory. Takes hours; not part of the tests.
#   ATTEMPTS=2000 scripts/soak.sh
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
attempts=${ATTEMPTS:-10000}
build=build-asan
cmake -S . -B "$build" -G Ninja -DWASHER_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DWASHER_WERROR=ON -Dsoak_attempts="$attempts"
cmake --build "$build" -j "$(nproc)" --target washer
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
/usr/bin/time -v "$build/bin/washer" --headless --autoplay "$attempts" --census --seed 11 \
  --reset-progress --mute --data-dir "$data" 2> >(tee "$data/time.txt" >&2) | grep -E '^(census|autoplay)'
grep -E 'Maximum resident|Elapsed' "$data/time.txt"
