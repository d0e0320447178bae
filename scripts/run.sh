#!/usr/bin/env bash
# Installs what the build needs, builds the game and runs it; arguments go to washer.
# With no display to open a window on, the game runs headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target washer
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " ${args[*]} " in
    *" --headless "*) ;;
    *) echo "run: no display; running headless"; args+=(--headless) ;;
  esac
fi
exec ./build/bin/washer "${args[@]}"
