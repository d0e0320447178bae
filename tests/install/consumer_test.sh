#!/usr/bin/env bash
# Builds the small program in consumer/ against the engine, either through the package installed
# from this build (MODE package) or through add_subdirectory of the source tree (MODE
# subdirectory), and runs it: it opens a scene of its own and runs a frame. It links with
# --as-needed, as several distributions' compilers do by default, so the engine's own link
# option is what keeps its component libraries loaded.
# Usage: consumer_test.sh MODE BUILD_DIR SOURCE_DIR WORK_DIR CXX_COMPILER [LAUNCHER]
set -euo pipefail
mode=$1 build=$2 source=$3 work=$4 compiler=$5 launcher=${6:-}
consumer=$source/tests/install/consumer

rm -rf "$work"
mkdir -p "$work"
flags=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler"
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--as-needed")
if [ -n "$launcher" ]; then flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"); fi
case $mode in
  package)
    cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
    flags+=(-DCMAKE_PREFIX_PATH="$work/prefix")
    ;;
  subdirectory) flags+=(-DWASHER_SOURCE_DIR="$source") ;;
  *)
    echo "consumer_test: MODE is package or subdirectory" >&2
    exit 2
    ;;
esac
cmake -S "$consumer" -B "$work/build" "${flags[@]}" >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" -j 2
"$work/build/game" "$consumer/assets"
