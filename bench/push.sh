#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# push.sh [--rounds R] [N ...]
#
# Builds the library (Release, in build-bench/, as run.sh builds korgen) and
# push_bench.c, a C host linked against it, and times pushes of N snippets
# (default 10000 20000 40000 80000), with savesimfile and producepdf after
# them. See README.md. KORDOC_LIB=/some/folder measures the libkordoc.so in
# that folder instead of building one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
work=$here/work
mkdir -p "$work/bin" "$work/push"
if [[ -n ${KORDOC_LIB:-} ]]; then
    lib=$(realpath "$KORDOC_LIB")
else
    "$repo/scripts/ensure-packages.sh" g++ cmake make >/dev/null
    echo "building the library (log: $work/kordoc-build.log)" >&2
    cmake -S "$repo" -B "$repo/build-bench" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$work/kordoc-build.log" 2>&1
    cmake --build "$repo/build-bench" -j2 --target kordoc >>"$work/kordoc-build.log" 2>&1
    lib=$repo/build-bench/bin
fi
cc -std=c11 -O2 -Wall -Wextra -I"$repo/engine/api" -o "$work/bin/push_bench" "$here/push_bench.c" \
    -L"$lib" -Wl,-rpath,"$lib" -lkordoc
cd "$work/push"
"$work/bin/push_bench" "$@"
