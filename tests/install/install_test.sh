#!/usr/bin/env bash
# Installs the build into a staging folder as a distribution package would (DESTDIR, prefix
# /usr), then checks what was installed: the files a desktop needs (validated), no path of the
# build or source folder left in any installed program or library, and the installed game
# booting headless to its Game scene from another folder, on the content and font it installed.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION WORK_DIR
set -euo pipefail
build=$1 source=$2 version=$3 work=$4

fail() {
  echo "install_test: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/elsewhere"
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log"
prefix=$work/stage/usr
id=org.washer.Washer

for file in bin/washer share/washer/scenes/InitScene.json share/washer/fonts/Quicksand-Bold.ttf \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
  share/icons/hicolor/256x256/apps/$id.png share/man/man6/washer.6 \
  share/doc/washer/LICENSE share/doc/washer/OFL.txt share/doc/washer/LICENSES.md \
  include/washer/engine/core/world.h lib/cmake/washer_engine/washer_engineConfig.cmake; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "the .desktop file is not valid"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream metadata is not valid"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream metadata does not list release $version"
grep -q "^Icon=$id$" "$prefix/share/applications/$id.desktop" || fail "the .desktop file names another icon"
grep -q "headless" "$prefix/share/man/man6/washer.6" || fail "the manual page lacks the options"

# Libraries: versioned and prefixed; no run path, and no text, naming the build or the source.
shopt -s nullglob
libraries=("$prefix"/lib/*.so*)
[ ${#libraries[@]} -gt 0 ] || fail "no library installed"
for library in "${libraries[@]}"; do
  case $(basename "$library") in
    libwasher_*.so.*) ;;
    libwasher_*.so) [ -L "$library" ] || fail "$library: not a link to a versioned library" ;;
    *) fail "$library: not a libwasher_ library" ;;
  esac
done
for file in "$prefix/bin/washer" "${libraries[@]}"; do
  [ -L "$file" ] && continue
  readelf -d "$file" | grep -E 'RPATH|RUNPATH' | grep -qE "$build|$source" &&
    fail "$file: run path into the build: $(readelf -d "$file" | grep -E 'RPATH|RUNPATH')"
  # Debug information names the sources by design; the program itself must not (but a sanitizer
  # build's checks do, see CMakeLists.txt).
  [ "${WASHER_INSTALL_SANITIZED:-0}" = 1 ] && continue
  objcopy --strip-debug "$file" "$work/stripped"
  if grep -a -o -E "($build|$source)[^[:cntrl:]]*" "$work/stripped" | head -3 >"$work/found" &&
    [ -s "$work/found" ]; then
    fail "$file holds a path of the machine that built it: $(cat "$work/found")"
  fi
done

[ "$("$prefix/bin/washer" --version)" = "washer $version" ] || fail "--version is not washer $version"

# The installed game, run from another folder with no content named on its command line or in
# its environment and no font installed on the system: it must use what it installed.
cat >"$work/fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><cachedir>FONTCACHE</cachedir></fontconfig>
CONF
sed -i "s|FONTCACHE|$work/fontcache|" "$work/fonts.conf"
cd "$work/elsewhere"
env -u WASHER_ASSETS -u WASHER_FONT FONTCONFIG_FILE="$work/fonts.conf" HOME="$work/home" \
  XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$prefix/bin/washer" --headless --frames 30 >"$work/run.log" 2>&1 || status=$?
cat "$work/run.log"
[ "${status:-0}" = 0 ] || fail "the installed game exited with status $status"
grep -q "^washer: assets $prefix/share/washer$" "$work/run.log" ||
  fail "the installed game does not read the content it installed"
grep -q "scene Game opened" "$work/run.log" || fail "the installed game never opened Game"
grep -qi "font" "$work/run.log" && fail "the installed game did not find its font"

# A copy of the program away from its content says where it looked; given the content, it runs.
mkdir -p "$work/copy/bin"
cp "$prefix/bin/washer" "$work/copy/bin/"
run_copy() {
  env -u WASHER_ASSETS LD_LIBRARY_PATH="$prefix/lib" XDG_DATA_HOME="$work/data" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" "$work/copy/bin/washer" --headless --frames 30 \
    >"$work/copy.log" 2>&1
}
status=0
run_copy || status=$?
[ $status = 1 ] && grep -q "no game content in $work/copy/share/washer" "$work/copy.log" ||
  { cat "$work/copy.log"; fail "a copy without its content does not say so (status $status)"; }
run_copy WASHER_ASSETS="$prefix/share/washer" || { cat "$work/copy.log"; fail "WASHER_ASSETS is not used"; }
grep -q "scene Game opened" "$work/copy.log" || fail "the copy given WASHER_ASSETS never opened Game"
echo "install_test: installed, validated and run from $prefix"
