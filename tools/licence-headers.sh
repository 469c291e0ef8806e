#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file of the project starts with an SPDX-License-Identifier line: the
# first line, or the second after a "#!" line or an XML declaration.
# Usage: tools/licence-headers.sh          adds the line where it is missing
#        tools/licence-headers.sh --check  lists the files without it; exit 1 when any
set -euo pipefail
cd "$(dirname "$0")/.."
readonly tag="SPDX-License-Identifier: MIT"
check=false
[ "${1:-}" = "--check" ] && check=true

# The files of the project: those git knows and the new ones it does not ignore; in a
# copy without git, every file outside the build folders.
list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard | sort -zu
  else
    find . -path ./.git -prune -o -path './build*' -prune -o -type f -printf '%P\0'
  fi
}

# The comment that carries the line in a file of this name, or nothing for a file that
# is not source.
comment_for() {
  local path=$1 name=${1##*/}
  case "$path" in fuzz/corpus/*) return ;; esac
  case "$name" in
    *.h | *.h.in | *.cpp | *.cc | *.c) echo "// $tag" ;;
    CMakeLists.txt | *.cmake | *.sh | *.py | *.desktop | *.desktop.in) echo "# $tag" ;;
    *.xml | *.xml.in | *.svg) echo "<!-- $tag -->" ;;
    *.[1-8] | *.[1-8].in) echo ".\\\" $tag" ;;
    *.*) ;;
    *) if [ -f "$path" ] && head -c 2 -- "$path" | grep -q '^#!'; then echo "# $tag"; fi ;;
  esac
}

missing=0
while IFS= read -r -d '' path; do
  [ -f "$path" ] || continue
  comment=$(comment_for "$path")
  [ -n "$comment" ] || continue
  first=$(head -n 1 -- "$path")
  case "$first" in
    '#!'* | '<?xml'*) at=2 ;;
    *) at=1 ;;
  esac
  if [ "$(sed -n "${at}p" -- "$path")" = "$comment" ]; then continue; fi
  if $check; then
    echo "$path: the first line is not \"$comment\"" >&2
    missing=$((missing + 1))
  elif [ "$at" -eq 2 ]; then
    sed -i "1a\\$comment" -- "$path"
    echo "added: $path"
  else
    sed -i "1i\\$comment" -- "$path"
    echo "added: $path"
  fi
done < <(list_files)

if $check && [ "$missing" -gt 0 ]; then
  echo "$missing source files lack the licence line; tools/licence-headers.sh adds it" >&2
  exit 1
fi
exit 0
