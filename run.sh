#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Turfbook's programs (no tests, no benchmarks) and starts it. With no real database installed it writes the demo
# database into build/demo-home (never into a real user's folder) and uses that.
# A real database is used when USERPROFILE (or HOME) holds AshbyDaleData/Turfbook/Data.
# With a display it starts the windowed program; without one, the console look-up.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh build
# The same configuration as test.sh, so that neither rebuilds what the other built; only
# the programs are built here.
cmake -S . -B build -G Ninja -DTURFBOOK_WERROR=ON >/dev/null
cmake --build build --target programs
env_home=${USERPROFILE:-${HOME:-}}
if [ -n "$env_home" ] && [ -f "$env_home/AshbyDaleData/Turfbook/Data/CHART.MAP" ]; then
  data="$env_home/AshbyDaleData/Turfbook/Data/"
else
  demo_home="$PWD/build/demo-home"
  data="$demo_home/AshbyDaleData/Turfbook/Data/"
  if [ ! -f "$data/CHART.MAP" ]; then
    build/bin/sampledb --scale demo "$data"
  fi
  export USERPROFILE="$demo_home"
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/Turfbook32 "$@"
fi
echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): starting the console look-up."
exec build/bin/Glance "$data" "$@"
