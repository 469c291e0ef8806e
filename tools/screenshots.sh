#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's pictures, docs/horse-page.png and docs/race-chart.png: the demo
# sample database (the same bytes on every machine), Turfbook32's main window on the
# offscreen platform with a horse's page, then the result chart of its latest start.
# Everything it writes outside docs/ stays in the build folder.
# Usage: tools/screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DTURFBOOK_WERROR=ON >/dev/null
fi
cmake --build "$build" --target sampledb screenshots
home=$PWD/$build/screenshots-home
rm -rf "$home"
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
"$build/bin/sampledb" --scale demo --seed 1 --today 2026-12-01 "$home/AshbyDaleData/Turfbook/Data/" >/dev/null
mkdir -p docs
env -u USERPROFILE HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" \
  TURFBOOK_TODAY=2026-12-01 TURFBOOK_64BIT_SYSTEM=1 QT_QPA_PLATFORM=offscreen \
  "$build/tools/screenshots" "$home" "JADED GALAXY" docs
rm -rf "$home"
echo "Written: docs/horse-page.png docs/race-chart.png"
