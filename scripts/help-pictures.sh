#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Takes the pictures of the composer's windows that its help document
# (docs/composer/composer.sim) shows, under a private X server with a window
# manager, and writes them into docs/composer/ as JPEG files. Run it after
# changing how a window looks, and commit the pictures.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/composer-packages.sh" xvfb xauth openbox
CMAKE_ARGS="-DKORDOC_COMPOSER=ON -DBUILD_TESTING=ON ${CMAKE_ARGS:-}" "$here/scripts/build.sh" korvel_window_pictures
build="${BUILD_DIR:-$here/build}"
. "$here/tests/composer/xsession.sh"
"$build/composer/korvel_window_pictures" "$here/examples" "$here/docs/composer"
