#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Removes what tools/install.sh (cmake --install) put in place: the programs in the
# installation folder, the desktop menu entry and its icon, and the desktop shortcuts
# the programs made that start a program of this installation (others stay). Data/ and Resources/ and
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
remove "$prefix/Exec/sampledb"
rmdir -- "$prefix/Exec" 2>/dev/null || true
remove "$data_home/applications/turfbook.desktop"
remove "$data_home/icons/hicolor/scalable/apps/turfbook.svg"

# The Exec value the programs write for a shortcut to $1: the path quoted, '"', '`',
# '$' and '\' escaped inside the quotes, '%' doubled, then every backslash doubled as a
# string value.
exec_value() {
  local s=$1
  s=${s//\\/\\\\}
  s=${s//\"/\\\"}
  s=${s//\`/\\\`}
  s=${s//\$/\\\$}
  s=${s//%/%%}
  s="\"$s\""
  printf '%s' "${s//\\/\\\\}"
}

# The desktop folder as the programs find it: XDG_DESKTOP_DIR of user-dirs.dirs, else
# Desktop in the home folder.
user_home=$home
if [ -n "${XDG_CONFIG_HOME:-}" ] && [ "${XDG_CONFIG_HOME#/}" != "$XDG_CONFIG_HOME" ]; then
  config=$XDG_CONFIG_HOME
else
  config=$user_home/.config
fi
desktop=$user_home/Desktop
if [ -f "$config/user-dirs.dirs" ]; then
  line=$(grep -E '^XDG_DESKTOP_DIR=' "$config/user-dirs.dirs" | tail -n 1 || true)
  if [ -n "$line" ]; then
    value=${line#XDG_DESKTOP_DIR=}
    value=${value#\"}
    value=${value%\"}
    desktop=${value/#\$HOME/$user_home}
  fi
fi
for link in "Ashby Dale TURFBOOK-32" "Ashby Dale TURFBOOK-16"; do
  shortcut="$desktop/$link.desktop"
  [ -f "$shortcut" ] || continue
  exec_line=$(grep -m 1 '^Exec=' "$shortcut" || true)
  for target in "$prefix/Exec/Turfbook32" "$prefix/Turfbook16"; do
    if [ "$exec_line" = "Exec=$(exec_value "$target")" ]; then
      remove "$shortcut"
      break
    fi
  done
done
echo "Data/ and Resources/ in $prefix are kept."
