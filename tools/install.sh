#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs Turfbook for the current user: builds it (in build/ unless a build folder is
# given) and installs it into "$HOME/AshbyDaleData/Turfbook" (or TURFBOOK_PREFIX),
# with a desktop menu entry in "${XDG_DATA_HOME:-$HOME/.local/share}/applications".
# Usage: tools/install.sh [build folder]
# A database already in Data/ and the files in Resources/ are left as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
home=${USERPROFILE:-${HOME:?HOME is not set}}
prefix=${TURFBOOK_PREFIX:-$home/AshbyDaleData/Turfbook}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DTURFBOOK_WERROR=ON >/dev/null
fi
cmake --build "$build" --target programs
cmake --install "$build" --component user --prefix "$prefix"
echo "Turfbook is installed in $prefix."
if [ ! -f "$prefix/Data/CHART.MAP" ]; then
  echo "Data/ holds no database yet. Import your result charts (a data service's XML files):"
  echo "  \"$prefix/Exec/chartimport\" CHART-FILE-OR-FOLDER..."
  echo "or write the demo database to try Turfbook on:"
  echo "  \"$prefix/Exec/sampledb\" --scale demo \"$prefix/Data/\""
fi
