#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The composer's includes go one way: no file, and no folder, reaches itself
# again through them, and nothing in the composer includes tools/, the
# programs that are built on top of it. A file and its header count as one
# (foo.cpp and foo.h); a folder of composer/ counts as one, its files' own
# includes among themselves aside.
# Usage: include_rules.sh COMPOSER_FOLDER
#        include_rules.sh --self-test   (the rules catch what they should)
set -euo pipefail

# check ROOT: prints what breaks a rule; fails when something does.
check() {
  local root=$1 broken=0 edges units folders file unit target line
  edges=$(mktemp)
  while IFS= read -r file; do
    unit=${file%.*}
    while IFS= read -r line; do
      target=${line#*\"}
      target=${target%%\"*}
      # Includes are written from composer/ (model/numbers.h), or beside the
      # including file; anything else is not the composer's.
      if [ -f "$root/$target" ]; then
        :
      elif [ -f "$root/$(dirname "$file")/$target" ]; then
        target=$(realpath -m --relative-to="$root" "$root/$(dirname "$file")/$target")
      else
        continue
      fi
      case $target in
      tools/*)
        case $file in
        tools/*) ;;
        *)
          echo "$file includes $target: nothing in the composer may depend on tools/"
          broken=1
          ;;
        esac
        ;;
      esac
      [ "${target%.*}" = "$unit" ] || echo "$unit ${target%.*}" >>"$edges"
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$file" || true)
  done < <(cd "$root" && find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) | sed 's|^\./||' | sort)

  units=$(mktemp)
  folders=$(mktemp)
  sort -u "$edges" >"$units"
  # A folder stands for its files; a file at the top stands for itself.
  awk '{
    a = $1; b = $2
    if (a ~ /\//) sub(/\/.*/, "/", a)
    if (b ~ /\//) sub(/\/.*/, "/", b)
    if (a != b) print a, b
  }' "$units" | sort -u >"$folders"
  for graph in "$units" "$folders"; do
    if ! tsort "$graph" >/dev/null 2>"$graph.loop"; then
      echo "includes that run in a circle (the files of each loop, as tsort finds it):"
      grep -v 'input contains a loop' "$graph.loop" | sed 's/^tsort: /  /'
      broken=1
    fi
    rm -f "$graph.loop"
  done
  rm -f "$edges" "$units" "$folders"
  return "$broken"
}

# The rules on small trees, each with one fault: each must be caught.
self_test() {
  local tree failed=0 case
  for case in file-circle folder-circle tools; do
    tree=$(mktemp -d)
    mkdir -p "$tree/model" "$tree/workspace" "$tree/tools"
    printf '#include "model/a.h"\n' >"$tree/workspace/w.cpp"
    printf '#pragma once\n' >"$tree/model/a.h"
    printf '#include "workspace/w.h"\n' >"$tree/tools/t.cpp"
    case $case in
    file-circle)
      printf '#include "b.h"\n' >"$tree/a.cpp"
      printf '#include "a.h"\n' >"$tree/b.cpp"
      touch "$tree/a.h" "$tree/b.h"
      ;;
    folder-circle) printf '#include "workspace/w.h"\n' >"$tree/model/a.cpp" ;;
    tools) printf '#include "tools/t.h"\n' >"$tree/model/a.cpp" ;;
    esac
    touch "$tree/workspace/w.h" "$tree/tools/t.h"
    if check "$tree" >/dev/null; then
      echo "not caught: $case"
      failed=1
    fi
    rm -rf "$tree"
  done
  # And a tree without a fault passes.
  tree=$(mktemp -d)
  mkdir -p "$tree/model" "$tree/tools"
  printf '#pragma once\n' >"$tree/model/a.h"
  printf '#include "model/a.h"\n' >"$tree/model/a.cpp"
  printf '#include "model/a.h"\n' >"$tree/tools/t.cpp"
  check "$tree" || { echo "a sound tree was refused"; failed=1; }
  rm -rf "$tree"
  return "$failed"
}

if [ "${1:-}" = --self-test ]; then
  self_test && echo "each rule catches its fault"
  exit
fi
check "$1"
echo "no circle of includes among the composer's files and folders; nothing includes tools/"
