#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the heavy pages' benchmark and runs it: a page of 10,000 snippets,
# one of 1,000, a snippet of 10 MB of inline text and a text flowing onto
# 20,000 pages, each nudged ROUNDS times in the workspace: how soon the
# window answers, the longest it is held up, and when the page follows.
#   bench/composer/heavy.sh [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
CMAKE_ARGS="-DKORDOC_COMPOSER=ON ${CMAKE_ARGS:-}" "$here/scripts/build.sh" composer_heavy_bench >/dev/null
"${BUILD_DIR:-$here/build}/bin/composer_heavy_bench" "$@"
