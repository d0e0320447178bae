#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again: packages already present are skipped.
#   --fuzz  also what the fuzz targets need (scripts/fuzz.sh)
#   --web   also what the browser build and its test need (scripts/web.sh): emscripten, the
#           tools that build the libraries from Debian's source packages, and Chromium; adds a
#           deb-src entry beside the system's deb one so that `apt-get source` works
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev libglm-dev
  libbox2d-dev libbullet-dev
  nlohmann-json3-dev libsqlite3-dev libssl-dev libstb-dev libcli11-dev libfmt-dev
  libtweeny-dev
  libfontconfig1-dev
  help2man desktop-file-utils appstream  # the manual page; checking the installed desktop files
  clang-format clang-tidy time  # clang-tidy brings run-clang-tidy (scripts/tidy.sh)
  fonts-dejavu-core fonts-quicksand xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl-mesa0
  iproute2 util-linux  # the tests' own network namespace (unshare, ip)
)

web=0
for arg in "$@"; do
  case $arg in
    # The fuzz targets (scripts/fuzz.sh) alone need clang and its libFuzzer runtime.
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    # emscripten's JS tools need acorn (node-acorn); dpkg-dev and tcl unpack and generate the
    # libraries' sources (SQLite's single file is made by a Tcl script); python3 serves the
    # page; brotli compresses it; fonttools cuts the fonts down to what the game draws.
    --web)
      web=1
      packages+=(emscripten node-acorn dpkg-dev tcl python3 brotli fonttools chromium)
      ;;
    *)
      echo "setup: unknown option $arg (--fuzz, --web)" >&2
      exit 2
      ;;
  esac
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# The web build compiles its libraries from Debian's source packages: `apt-get source` needs a
# deb-src entry, made from the system's own deb entry (same mirror, suites and key).
if [ $web = 1 ] && ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    echo "setup: adding a deb-src entry (/etc/apt/sources.list.d/debian-src.sources)"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    echo "setup: adding a deb-src entry (/etc/apt/sources.list.d/debian-src.list)"
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      $sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  else
    echo "setup: no apt source found to derive a deb-src entry from" >&2
    exit 1
  fi
  $sudo apt-get update -q
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
