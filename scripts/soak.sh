#!/usr/bin/env bash
# The long soak: the bot plays ATTEMPTS attempts (10,000 by default) headless in an optimised
# ASan+UBSan build with the engine's checks on, as JOBS processes side by side (one per core by
# default), each playing batches of BATCH attempts with a seed of its own. Every batch checks at
# every start screen that nodes, tweens, routines and pooled copies are back to each level's
# first count (--census), and ends with the leak check; the summary gives the attempts played,
# any batch that failed, and each batch's peak memory. Not part of the tests.
#   ATTEMPTS=2000 JOBS=4 scripts/soak.sh
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
attempts=${ATTEMPTS:-10000}
jobs=${JOBS:-$(nproc)}
batch=${BATCH:-200}
build=build-soak
cmake -S . -B "$build" -G Ninja -DWASHER_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWASHER_CHECKS=ON -DWASHER_WERROR=ON -DWASHER_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target washer
runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT
batches=$(((attempts + batch - 1) / batch))
echo "soak: $attempts attempts in $batches batches of $batch, $jobs at a time"
SECONDS=0

play_batch() {  # number
  local n=$1 dir="$runs/$1"
  mkdir -p "$dir/data"
  /usr/bin/time -v "$build/bin/washer" --headless --autoplay "$batch" --census --seed "$((11 + n))" \
    --reset-progress --mute --data-dir "$dir/data" >"$dir/out.txt" 2>"$dir/err.txt"
  echo $? >"$dir/status"
  rm -rf "$dir/data"
}
export -f play_batch
export build batch runs
seq 0 $((batches - 1)) | xargs -P "$jobs" -I{} bash -c 'play_batch {}' || true

played=0
failed=0
peaks=()
for dir in "$runs"/*/; do
  status=$(cat "$dir/status" 2>/dev/null || echo "?")
  if [[ "$status" != 0 ]]; then
    failed=$((failed + 1))
    echo "soak: batch $(basename "$dir") ended with status $status:"
    grep -E '^(error|ERROR|SUMMARY)|runtime error' "$dir/err.txt" "$dir/out.txt" | head -5 || true
    continue
  fi
  played=$((played + $(grep -cE '^attempt [0-9]+:' "$dir/out.txt")))
  peaks+=("$(grep -oP 'Maximum resident set size \(kbytes\): \K[0-9]+' "$dir/err.txt")")
done
sorted=$(printf '%s\n' "${peaks[@]}" | sort -n)
echo "soak: $played attempts played in $((batches - failed)) clean batches, $failed failed, in ${SECONDS} s;" \
  "peak memory per batch $(head -1 <<<"$sorted") to $(tail -1 <<<"$sorted") KiB"
[[ $failed == 0 ]]
