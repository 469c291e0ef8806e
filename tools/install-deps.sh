#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages one command needs, and only those it lacks:
#   tools/install-deps.sh build   building and running the programs (run.sh)
#   tools/install-deps.sh test    that, and the test and benchmark libraries (test.sh)
#   tools/install-deps.sh ci      that, and clang's libFuzzer and the package checks (.ci/run)
# As root it installs them; otherwise through sudo. Without either it names the
# packages to install and ends with 1.
set -euo pipefail
group=${1:-test}

# Building and running: the compiler and build tools, Qt, the fonts the pages use.
build_packages=(
  g++ cmake ninja-build
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
  libpugixml-dev libarchive-dev zlib1g-dev libzstd-dev
)
# The tests and benchmarks: their libraries and the tools they check files with, and
# the X and Wayland servers the programs are run on (Qt's Wayland plugin, so that the
# programs' own choice of XWayland on a Wayland desktop is put to the test).
test_packages=(
  libgtest-dev libbenchmark-dev
  poppler-utils desktop-file-utils libglib2.0-bin
  xvfb xdotool x11-utils openbox libxcb1-dev
  weston xwayland qt6-wayland
)
# Continuous integration: the fuzz targets (clang with libFuzzer) and the package
# (dpkg-shlibdeps for its dependencies, lintian and appstreamcli to check it).
ci_packages=(
  clang libfuzzer-14-dev libclang-rt-14-dev
  dpkg-dev file lintian appstream
)

case "$group" in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  ci) packages=("${build_packages[@]}" "${test_packages[@]}" "${ci_packages[@]}") ;;
  *) echo "usage: tools/install-deps.sh [build|test|ci]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root (apt-get install ${missing[*]}) and run this again." >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
