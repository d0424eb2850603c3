#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the drag benchmark and runs it: one frame dragged by 600 mouse
# moves, snapping on, over a letter page of 200 text frames and four guides.
#   bench/composer/drag.sh [FRAMES]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
CMAKE_ARGS="-DKORDOC_COMPOSER=ON ${CMAKE_ARGS:-}" "$here/scripts/build.sh" composer_drag_bench >/dev/null
"${BUILD_DIR:-$here/build}/bin/composer_drag_bench" "$@"
