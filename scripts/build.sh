#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds into build/ (or $BUILD_DIR), installing what the build needs.
# Arguments name the targets to build; none builds everything.
# A build folder configured here for the first time leaves the tests out
# (BUILD_TESTING=OFF), so that korgen and the library build on a machine
# without GoogleTest; scripts/test.sh turns them on.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/ensure-packages.sh" g++ cmake make ccache
build="${BUILD_DIR:-$here/build}"
# ccache keeps compiled objects between builds and between clones: the
# plain and the sanitized build, and a fresh clone of the same sources, then
# compile only what changed. Paths below the checkout are hashed relative
# to it, so clones in other folders share the cache.
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
args=(-DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/CMakeCache.txt" ] && [[ " ${CMAKE_ARGS:-} " != *" -DBUILD_TESTING="* ]]; then
  args+=(-DBUILD_TESTING=OFF)
fi
cmake -S "$here" -B "$build" "${args[@]}" ${CMAKE_ARGS:-} >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
