#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what Turfbook needs to build and test on Debian 12. Safe to run again:
# it asks apt only for what is missing.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
  poppler-utils desktop-file-utils libglib2.0-bin
  xvfb xdotool x11-utils openbox
  clang libfuzzer-14-dev libclang-rt-14-dev
  libpugixml-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
