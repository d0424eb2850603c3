#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds everything (the composer included) and runs every test. Installs
# what the tests need, naming it first, in one go with what the composer
# needs: GoogleTest, the real PDF readers every produced file is checked
# with (qpdf, poppler, MuPDF), the manual page checkers (mandoc, groff),
# pkg-config for the downstream build against an install, an X server with
# a window manager and the tools that drive and photograph the composer's
# windows, the desktop entry's and the metadata's checkers, the Debian
# package tools and lintian, a FAT file system through FUSE for the output
# file's fallbacks, and a decimal-comma locale. With KORVEL_NO_INSTALL=1 it
# only names what is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/composer-packages.sh" libgtest-dev qpdf poppler-utils mupdf-tools mandoc groff-base pkg-config \
  xvfb xauth openbox imagemagick xdotool wmctrl desktop-file-utils appstream dpkg-dev file lintian fusefat dosfstools \
  locales
"$here/scripts/ensure-locale.sh" de_DE.UTF-8
CMAKE_ARGS="-DBUILD_TESTING=ON -DKORDOC_COMPOSER=ON ${CMAKE_ARGS:-}" "$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
