#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Removes what tools/install.sh (cmake --install) put in place: the programs in the
# installation folder, the desktop menu entry and its icon. Data/ and Resources/ and
# everything in them stay, and so does the installation folder that holds them.
# Usage: tools/uninstall.sh [installation folder]
# (default "$HOME/AshbyDaleData/Turfbook", or TURFBOOK_PREFIX; XDG_DATA_HOME as at the
# install).
set -euo pipefail
home=${USERPROFILE:-${HOME:?HOME is not set}}
prefix=${1:-${TURFBOOK_PREFIX:-$home/AshbyDaleData/Turfbook}}
if [ -n "${XDG_DATA_HOME:-}" ] && [ "${XDG_DATA_HOME#/}" != "$XDG_DATA_HOME" ]; then
  data_home=$XDG_DATA_HOME
else
  data_home=${HOME:?HOME is not set}/.local/share
fi

remove() {
  if [ -e "$1" ] || [ -L "$1" ]; then
    rm -f -- "$1"
    echo "Removed: $1"
  fi
}

remove "$prefix/Turfbook16"
remove "$prefix/Exec/Turfbook32"
remove "$prefix/Exec/Glance"
remove "$prefix/Exec/chartimport"
rmdir -- "$prefix/Exec" 2>/dev/null || true
remove "$data_home/applications/turfbook.desktop"
remove "$data_home/icons/hicolor/scalable/apps/turfbook.svg"
echo "Data/ and Resources/ in $prefix are kept."
