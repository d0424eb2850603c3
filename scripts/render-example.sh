#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Renders the first page of the shipped example, as korgen makes it, into
# the picture the README shows: docs/images/tour-page-1.png. Run it after
# changing the example or the engine's output.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# What the example needs, and pdftoppm, checked and installed in one go.
"$here/scripts/ensure-packages.sh" g++ cmake make ccache poppler-utils
"$here/scripts/run-example.sh" >/dev/null
build="${BUILD_DIR:-$here/build}"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$build/tour.pdf" "$here/docs/images/tour-page-1"
echo "Written: $here/docs/images/tour-page-1.png"
