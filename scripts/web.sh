#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly + WebGL2) and leaves a static site in
# build-web/dist/: index.html, washer.js/.wasm/.data (and their .gz/.br), the manifest, the
# icons and the service worker. Installs what it needs first (scripts/setup.sh --web); the
# libraries are built from Debian's source packages once (scripts/web_deps.sh keeps them by
# their versions under build-web/deps/).
#   --serve   then serves build-web/dist/ on http://127.0.0.1:8080/ (PORT=... for another)
#   --tests   also builds the unit tests as wasm in build-web/tests/ (scripts/web_test.sh runs them)
set -euo pipefail
cd "$(dirname "$0")/.."
serve=0
tests=0
for arg in "$@"; do
  case $arg in
    --serve) serve=1 ;;
    --tests) tests=1 ;;
    *)
      echo "web: unknown option $arg (--serve, --tests)" >&2
      exit 2
      ;;
  esac
done

./scripts/setup.sh --web
export NODE_PATH=/usr/share/nodejs  # emscripten's JS tools load acorn from node-acorn
# Under node 20 emscripten 3.1.6's loader would fetch() the .wasm by its file path.
export NODE_OPTIONS=--no-experimental-fetch
deps_flags=()
[ $tests = 1 ] && deps_flags=(--tests)
prefix=$(./scripts/web_deps.sh "${deps_flags[@]}" | tail -1)
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig

# configure BUILD_DIR [cmake options...]. Not emcmake: it makes node run the test programs with
# --experimental-wasm-threads, which node 20 refuses.
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DWASHER_WERROR=ON \
    -DWASHER_BENCH=OFF "$@" >"$dir.configure.log" || { tail -30 "$dir.configure.log" >&2; exit 1; }
}
mkdir -p build-web
start=$SECONDS
# The fonts cut down to the characters the game can draw (the page downloads all of them).
fonts=$(python3 scripts/web_fonts.py build-web/fonts)
configure build-web/game -DCMAKE_BUILD_TYPE=Release -DWASHER_TESTS=OFF "-DWASHER_WEB_FONTS=$fonts"
cmake --build build-web/game -j "$(nproc)" --target washer
echo "web: game built in $((SECONDS - start)) s"
if [ $tests = 1 ]; then
  start=$SECONDS
  configure build-web/tests -DCMAKE_BUILD_TYPE=Release -DWASHER_TESTS=ON -DWASHER_CHECKS=ON
  cmake --build build-web/tests -j "$(nproc)"
  echo "web: unit tests built in $((SECONDS - start)) s"
fi

python3 scripts/web_site.py build-web/game/bin build-web/dist
if [ $serve = 1 ]; then exec python3 scripts/web_serve.py build-web/dist "${PORT:-8080}"; fi
