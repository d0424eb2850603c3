#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the composer (with what it finds beside itself: its help, lists,
# plug-ins and their helper) and starts it, with a sim file when one is
# named:   scripts/run-composer.sh [FILE.sim]
# File names in a sim are relative to the current folder, so start it in
# the sim's folder. Installs the Debian packages it needs when missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/composer-packages.sh"
CMAKE_ARGS="-DKORDOC_COMPOSER=ON ${CMAKE_ARGS:-}" "$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
exec "$build/bin/kordoc" "$@"
