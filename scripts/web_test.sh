#!/usr/bin/env bash
# The web build's tests: the browser test (tests/web/browser_test.mjs) on build-web/dist/, in
# a network namespace with only loopback, as scripts/test.sh runs CTest; its screenshots and
# report go to build-web/browser-test/. Run scripts/web.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-web/dist/index.html ] || { echo "web_test: no build-web/dist/ (run scripts/web.sh)" >&2; exit 1; }
out=build-web/browser-test
rm -rf "$out"
# Node 20 has its WebSocket behind a flag (22 has it built in).
test_command=(node --experimental-websocket --no-warnings tests/web/browser_test.mjs build-web/dist "$out")
scripts/loopback_only.sh "${test_command[@]}"
