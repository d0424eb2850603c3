#!/usr/bin/env bash
# Builds into build/ (or $BUILD_DIR), installing what the build needs.
# Arguments name the targets to build; none builds everything.
# A build folder configured here for the first time leaves the tests out
# (BUILD_TESTING=OFF), so that korgen and the library build on a machine
# without GoogleTest; scripts/test.sh turns them on.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/ensure-packages.sh" g++ cmake make
build="${BUILD_DIR:-$here/build}"
args=(-DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}")
if [ ! -f "$build/CMakeCache.txt" ] && [[ " ${CMAKE_ARGS:-} " != *" -DBUILD_TESTING="* ]]; then
  args+=(-DBUILD_TESTING=OFF)
fi
cmake -S "$here" -B "$build" "${args[@]}" ${CMAKE_ARGS:-} >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
