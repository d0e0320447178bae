#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again: packages already present are skipped.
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

# The fuzz targets (scripts/fuzz.sh) alone need clang and its libFuzzer runtime.
if [ "${1:-}" = "--fuzz" ]; then packages+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
