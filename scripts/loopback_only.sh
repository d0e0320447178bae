#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only loopback up, so nothing it starts
# can reach another machine, and tells it so (WASHER_NET_ISOLATED=1). As root the namespace is
# made directly, otherwise in a user namespace; where neither is allowed the command runs on
# this machine's network, with a warning.
#   scripts/loopback_only.sh COMMAND [ARGS...]
set -euo pipefail
isolated='ip link set lo up && WASHER_NET_ISOLATED=1 exec "$@"'
if unshare --net true 2>/dev/null; then
  exec unshare --net sh -c "$isolated" sh "$@"
elif unshare --user --map-root-user --net true 2>/dev/null; then
  exec unshare --user --map-root-user --net sh -c "$isolated" sh "$@"
fi
echo "$(basename "$1"): WARNING: cannot make a network namespace here; it runs on this machine's network" >&2
exec "$@"
