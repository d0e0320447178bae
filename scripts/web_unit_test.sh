#!/usr/bin/env bash
# Runs the unit tests built as WebAssembly (scripts/web.sh --tests) under node, with CTest, in a
# network namespace with only loopback as scripts/test.sh does. The tests that cannot run there
# are listed, with the reason, in tests/web/node_unsupported.txt and left out; every other one
# must pass.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build-web/tests/CTestTestfile.cmake ] ||
  { echo "web_unit_test: no build-web/tests/ (run scripts/web.sh --tests)" >&2; exit 1; }
# Under node 20 emscripten 3.1.6's loader would fetch() the .wasm by its file path.
export NODE_OPTIONS=--no-experimental-fetch
# One anchored alternative per listed name, its regular-expression characters escaped (CTest
# names a parameterised case "NAME  # GetParam() = ..."; its expressions take no more than nine
# groups, hence two alternatives a name).
exclude=$(grep -v '^\s*\(#\|$\)' tests/web/node_unsupported.txt |
  sed 's/[][\.^$*+?(){}|]/\\&/g; s/.*/^&$|^&  #/' | paste -sd '|')
ctest_command=(ctest --test-dir build-web/tests --output-on-failure -j "$(nproc)" --timeout 300
  -LE soak -E "$exclude")
exec scripts/loopback_only.sh "${ctest_command[@]}"
