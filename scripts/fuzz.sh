#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each for the given number of seconds (default 60), one after another
# or all at once with --parallel. New inputs go to build-fuzz/corpus/TARGET; faults to
# build-fuzz/findings/TARGET. Seeds: fuzz/corpus/TARGET and, for the content loaders, assets/.
#   scripts/fuzz.sh [--parallel] [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --fuzz

parallel=0
if [ "${1:-}" = "--parallel" ]; then parallel=1; shift; fi
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(template settings checked_store); fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DWASHER_FUZZ=ON -DWASHER_TESTS=OFF \
  -DWASHER_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j6 --target $(printf 'fuzz_%s ' "${targets[@]}")

run() {
  local target="$1"
  local corpus="build-fuzz/corpus/$target" findings="build-fuzz/findings/$target"
  mkdir -p "$corpus" "$findings"
  local seeds=("fuzz/corpus/$target")
  case "$target" in
    template) seeds+=(assets/scenes assets/templates assets/levels) ;;
    settings) seeds+=(assets/Resources) ;;
  esac
  local existing=()
  for s in "${seeds[@]}"; do [ -d "$s" ] && existing+=("$s"); done
  "build-fuzz/bin/fuzz_$target" "$corpus" "${existing[@]}" -max_total_time="$seconds" \
    -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" 2>"build-fuzz/fuzz_$target.log" || true
  echo "fuzz $target: $(grep -E '^stat::number_of_executed_units' "build-fuzz/fuzz_$target.log" || echo '?')"
  ls "$findings" | sed "s|^|fuzz $target: finding |"
}

if [ $parallel -eq 1 ]; then
  for t in "${targets[@]}"; do run "$t" & done
  wait
else
  for t in "${targets[@]}"; do run "$t"; done
fi
