#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds everything (the composer included) and runs every test. Installs
# what the tests need: the compiler, GoogleTest and Qt 6, the real PDF
# readers every produced file is checked with (qpdf, poppler, MuPDF), the
# manual page checkers (mandoc, groff), pkg-config for the downstream build
# against an install, an X server with a window manager for the composer's
# end-to-end tests, the desktop entry's checker, and a decimal-comma locale.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/composer-packages.sh"
"$here/scripts/ensure-packages.sh" libgtest-dev qpdf poppler-utils mupdf-tools libjpeg-dev mandoc groff-base \
  pkg-config xvfb xauth openbox imagemagick xdotool wmctrl desktop-file-utils fusefat dosfstools
"$here/scripts/ensure-locale.sh" de_DE.UTF-8
CMAKE_ARGS="-DBUILD_TESTING=ON -DKORDOC_COMPOSER=ON ${CMAKE_ARGS:-}" "$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
