#!/usr/bin/env bash
# Builds the game's libraries for the browser from Debian's source packages (`apt-get source`),
# with Debian's emscripten, as static archives into one prefix (headers, .a, .pc and CMake
# files). The prefix is kept by a key made of the emscripten version, the exact source package
# versions and this script, so a second run (or a CI cache of build-web/deps) builds nothing.
# Prints the prefix's path on its last line.
# Usage: scripts/web_deps.sh [--tests]   (--tests adds googletest, for the unit tests as wasm)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD/build-web/deps
jobs=$(nproc)
tests=0
[ "${1:-}" = "--tests" ] && tests=1

export NODE_PATH=/usr/share/nodejs  # emscripten's JS tools load acorn from node-acorn
# Library name -> Debian source package. The header-only ones come from their source packages
# too, so no host header can slip into the web build.
declare -A source=([sdl2]=libsdl2 [freetype]=freetype [sdl2_ttf]=libsdl2-ttf
  [sdl2_mixer]=libsdl2-mixer [box2d]=box2d [bullet]=bullet [sqlite]=sqlite3 [fmt]=fmtlib
  [json]=nlohmann-json3 [cli11]=cli11 [glm]=glm [stb]=libstb [gtest]=googletest)
libs=(sdl2 freetype sdl2_ttf sdl2_mixer box2d bullet sqlite fmt json cli11 glm stb)
[ $tests = 1 ] && libs+=(gtest)

# Raise when a library's build options change, so that the kept builds are made again.
recipe=1
# The .dsc file apt would fetch names the exact version; that, emscripten's version and the
# recipe make the key.
dsc() { apt-get source --print-uris -qq "$1" | grep -o "'[^']*\.dsc'" | head -1 | tr -d "'" | sed 's/.*\///; s/%2b/+/g; s/%7e/~/g'; }
key_text=$(dpkg-query -W -f='emscripten ${Version}\n' emscripten)
for lib in sdl2 freetype sdl2_ttf sdl2_mixer box2d bullet sqlite fmt json cli11 glm stb gtest; do
  name=$(dsc "${source[$lib]}")
  [ -n "$name" ] || { echo "web_deps: no source package ${source[$lib]} (is there a deb-src entry? scripts/setup.sh --web)" >&2; exit 1; }
  key_text+=$'\n'"$lib $name"
done
key_text+=$'\n'"recipe $recipe"
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-12)
prefix=$root/$key/prefix
mkdir -p "$root/src" "$root/$key/build" "$prefix/lib/pkgconfig" "$prefix/include"
printf '%s\n' "$key_text" >"$root/$key/versions.txt"

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig  # never the host's .pc files
export EM_PKG_CONFIG_PATH=$prefix/lib/pkgconfig

# The unpacked source of a package, fetched once into build-web/deps/src.
fetch() {
  local pkg=$1 name dir
  name=$(dsc "$pkg")
  dir=$root/src/${name%.dsc}
  if [ ! -d "$dir/unpacked" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq "$pkg" >fetch.log 2>&1) || { cat "$dir/fetch.log" >&2; return 1; }
    mv "$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1)" "$dir/unpacked"
  fi
  echo "$dir/unpacked"
}

cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF)
# cm LIB [cmake options...]: configure, build and install one CMake project.
cm() {
  local lib=$1 src b
  shift
  src=$(fetch "${source[$lib]}")
  b=$root/$key/build/$lib
  rm -rf "$b"
  mkdir -p "$b"
  emcmake cmake -S "$src" -B "$b" "${cmake_common[@]}" "$@" >"$b/configure.log" 2>&1 ||
    { tail -30 "$b/configure.log" >&2; return 1; }
  ninja -C "$b" -j "$jobs" install >"$b/build.log" 2>&1 || { tail -30 "$b/build.log" >&2; return 1; }
}
# pc NAME VERSION LIBS CFLAGS [REQUIRES]: a pkg-config file for a library that installs none.
pc() {
  printf 'prefix=%s\nName: %s\nDescription: %s for the web build\nVersion: %s\nRequires: %s\nLibs: -L${prefix}/lib %s\nCflags: %s\n' \
    "$prefix" "$1" "$1" "$2" "${5:-}" "$3" "$4" >"$prefix/lib/pkgconfig/$1.pc"
}

build_sdl2() {
  # SDL's own Emscripten platform: WebGL2 context, touch as finger events, Web Audio.
  cm sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
}
build_freetype() {
  cm freetype -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
}
build_sdl2_ttf() {
  cm sdl2_ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  pc SDL2_ttf 2 "-lSDL2_ttf -lfreetype" "-I\${prefix}/include/SDL2" sdl2
}
build_sdl2_mixer() {
  # The game hands the mixer only WAV data it made itself: every codec but WAVE is off.
  cm sdl2_mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  pc SDL2_mixer 2 -lSDL2_mixer "-I\${prefix}/include/SDL2" sdl2
}
build_box2d() {
  cm box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}
build_bullet() {
  # Single precision, as Debian's libbullet-dev that the native build links.
  cm bullet -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_BULLET_ROBOTICS_EXTRA=OFF \
    -DBUILD_BULLET_ROBOTICS_GUI_EXTRA=OFF
}
build_sqlite() {
  # Debian ships SQLite's full tree, not its single-file form: that file is generated with
  # the host's compiler and tclsh, then compiled alone. No threads on the web.
  local src b version
  src=$(fetch sqlite3)
  b=$root/$key/build/sqlite
  rm -rf "$b"
  mkdir -p "$b"
  (cd "$b" && "$src/configure" --disable-tcl >configure.log 2>&1 && make -j "$jobs" sqlite3.c >build.log 2>&1) ||
    { tail -30 "$b"/*.log >&2; return 1; }
  emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DQS=0
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
  version=$(cat "$src/VERSION")
  pc sqlite3 "$version" -lsqlite3 "-I\${prefix}/include"
}
build_fmt() { cm fmt -DFMT_TEST=OFF -DFMT_DOC=OFF -DFMT_INSTALL=ON; }
build_json() { cm json -DJSON_BuildTests=OFF -DJSON_Install=ON; }
build_cli11() { cm cli11 -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF; }
build_glm() {
  local src
  src=$(fetch glm)
  rm -rf "$prefix/include/glm"
  cp -r "$src/glm" "$prefix/include/glm"
  mkdir -p "$prefix/lib/cmake/glm"
  cat >"$prefix/lib/cmake/glm/glmConfig.cmake" <<CFG
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
set(glm_FOUND TRUE)
CFG
}
build_stb() {
  local src
  src=$(fetch libstb)
  mkdir -p "$prefix/include/stb"
  cp "$src"/stb_*.h "$prefix/include/stb/"
}
build_gtest() { cm gtest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON; }

built=0
for lib in "${libs[@]}"; do
  stamp=$root/$key/build/$lib.done
  [ -f "$stamp" ] && continue
  start=$SECONDS
  "build_$lib"
  touch "$stamp"
  built=$((built + 1))
  echo "web_deps: $lib ($(dsc "${source[$lib]}" | sed 's/\.dsc$//')) in $((SECONDS - start)) s" >&2
done
[ $built = 0 ] && echo "web_deps: all ${#libs[@]} libraries built already ($root/$key)" >&2
echo "$prefix"
