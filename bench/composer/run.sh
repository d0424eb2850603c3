#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the composer's benchmark and runs it: opening a sim of 1,000 pages
# with 5,000 snippet uses and making its PDF, then adding a page, switching
# tabs and resizing with 200 pages and 2,000 snippet windows.
#   bench/composer/run.sh [PAGES USES]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
CMAKE_ARGS="-DKORDOC_COMPOSER=ON ${CMAKE_ARGS:-}" "$here/scripts/build.sh" composer_bench >/dev/null
"${BUILD_DIR:-$here/build}/bin/composer_bench" "$@"
