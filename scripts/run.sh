#!/usr/bin/env bash
# Installs what the build needs, builds the game and runs it; arguments go to washer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target washer
exec ./build/bin/washer "$@"
