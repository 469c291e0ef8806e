#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Turfbook and runs its tests. Usage: ./test.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")"
build=${1:-build}
tools/install-deps.sh test
# The same configuration as run.sh: what run.sh built is not built again.
cmake -S . -B "$build" -G Ninja -DTURFBOOK_WERROR=ON >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
