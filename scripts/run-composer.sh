#!/usr/bin/env bash
# Builds the composer and starts it, with a sim file when one is named:
#   scripts/run-composer.sh [FILE.sim]
# Installs the Debian packages it needs when they are missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/composer-packages.sh"
CMAKE_ARGS="-DKORDOC_COMPOSER=ON ${CMAKE_ARGS:-}" "$here/scripts/build.sh" kordoc_app
build="${BUILD_DIR:-$here/build}"
exec "$build/bin/kordoc" "$@"
