#!/usr/bin/env bash
# Runs a command under a virtual X server of its own and returns the command's status:
#   scripts/with_xvfb.sh [--screen WIDTHxHEIGHTxDEPTH] command [arguments...]
# (default screen 1280x1024x24; no TCP, a cookie of its own). The server picks a free display
# itself (-displayfd) and says which only once it holds it: xvfb-run -a picks the number before
# its server holds it, so runs started at once can end up on one server, and when the run that
# started it ends, the other loses its display mid-test (SDL then draws off screen). It does not
# reset when its last client leaves (-noreset): a window opened during the reset is refused.
set -euo pipefail

screen=1280x1024x24
if [[ ${1:-} == --screen ]]; then
  screen=$2
  shift 2
fi
if [[ $# -eq 0 ]]; then
  echo "usage: $0 [--screen WIDTHxHEIGHTxDEPTH] command [arguments...]" >&2
  exit 2
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/washer-xvfb.XXXXXX")
server=
finish() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap finish EXIT

# The display's number is known only once the server runs, so the cookie is written for any
# display (family "wild", no number): the server takes every cookie in the file, and the
# client's lookup matches such an entry whatever the display.
cookie=$(mcookie)
printf '\xff\xff\x00\x00\x00\x00\x00\x12MIT-MAGIC-COOKIE-1\x00\x10' >"$dir/auth"
printf "$(sed 's/../\\x&/g' <<<"$cookie")" >>"$dir/auth"

mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$dir/auth" \
  3>"$dir/display" >"$dir/server.log" 2>&1 &
server=$!
number=
read -r number <"$dir/display" || true
if [[ ! $number =~ ^[0-9]+$ ]]; then
  echo "$0: the virtual X server did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi

status=0
DISPLAY=":$number" XAUTHORITY="$dir/auth" "$@" || status=$?
exit "$status"
