#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test.
# WASHER_SANITIZE=1 builds and tests with AddressSanitizer and UBSan instead.
# The tests run in a network namespace of their own with only loopback, so none of them can
# reach another machine; where no namespace can be made they run plainly, with a warning.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

build=build
flags=(-DWASHER_WERROR=ON -DWASHER_CHECKS=ON)
if [ "${WASHER_SANITIZE:-0}" = 1 ]; then
  build=build-asan
  flags+=(-DWASHER_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
jobs=$(nproc)

cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$jobs"

# The long soak (label "soak") is scripts/soak.sh's, not part of the test run.
ctest_command=(ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 -LE soak)
exec scripts/loopback_only.sh "${ctest_command[@]}"
