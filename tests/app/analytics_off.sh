#!/usr/bin/env sh
# Boots the game headless three times on fresh data folders: as shipped (the outbox gets the
# game start), with WASHER_ANALYTICS=off and with the settings asset's switch off; neither of
# the last two may leave an outbox behind.
#   analytics_off.sh WASHER ASSETS WORK
set -eu
washer=$1
assets=$2
work=$3
rm -rf "$work"
mkdir -p "$work"

boot() {
  name=$1
  shift
  "$washer" --headless --frames 60 --data-dir "$work/$name" "$@" >"$work/$name.out" 2>&1 || {
    cat "$work/$name.out"
    echo "analytics_off: the $name run failed"
    exit 1
  }
}

boot on --assets "$assets"
[ -s "$work/on/analytics_outbox.jsonl" ] || {
  echo "analytics_off: analytics on wrote no outbox"
  exit 1
}

WASHER_ANALYTICS=off boot variable --assets "$assets"

cp -R "$assets/." "$work/assets"
sed 's/"analyticsEnabled": true/"analyticsEnabled": false/' "$assets/Resources/PlinthSettings.json" \
  >"$work/assets/Resources/PlinthSettings.json"
grep -q '"analyticsEnabled": false' "$work/assets/Resources/PlinthSettings.json"
boot setting --assets "$work/assets"

for name in variable setting; do
  if [ -e "$work/$name/analytics_outbox.jsonl" ]; then
    echo "analytics_off: analytics off by the $name still wrote the outbox"
    exit 1
  fi
done
echo "analytics_off: nothing appended with analytics off"
