#!/usr/bin/env bash
# Redraws the README's pictures in docs/: the start screen and play on the first level, the
# pile on the bands and the reward panel on a short level that ends in its finish. Runs the
# built washer under a virtual X server (scripts/run.sh or scripts/test.sh builds it first).
set -euo pipefail
cd "$(dirname "$0")/.."
washer=${WASHER:-build/bin/washer}
mkdir -p docs
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_AUDIODRIVER=dummy
shot() {  # name level frames [tap frames...]
  local name=$1 level=$2 frames=$3
  shift 3
  local taps=()
  for t in "$@"; do taps+=(--tap "$t"); done
  scripts/with_xvfb.sh "$washer" --scene Game --level "$level" \
    --mute --frames "$frames" "${taps[@]}" --data-dir "$data/$name" --screenshot "docs/$name.png"
}
shot start assets/levels/level_01.json 40
shot play assets/levels/level_01.json 150 20 70 120
shot pile tests/game/fixtures/levels/screenshot_finish.json 230 20
shot panel tests/game/fixtures/levels/screenshot_finish.json 640 20
echo "screenshots: docs/start.png docs/play.png docs/pile.png docs/panel.png"
