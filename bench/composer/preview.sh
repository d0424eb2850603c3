#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the page preview's benchmark and runs it in examples/, where the
# tour's files are: from a change to the finished preview image on two
# pages of tour.sim and on a page of 50 text snippets and 5 pictures, and
# a drag of 300 mouse moves over that page; then the same in the workspace:
# from a change to the repainted page, and a window dragged over the page.
#   bench/composer/preview.sh [ROUNDS MOVES]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
CMAKE_ARGS="-DKORDOC_COMPOSER=ON ${CMAKE_ARGS:-}" "$here/scripts/build.sh" composer_preview_bench >/dev/null
cd "$here/examples"
"${BUILD_DIR:-$here/build}/bin/composer_preview_bench" "$@"
