#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds everything (the composer included) and runs every test. Installs
# what the tests need, naming it first, in one go with what the composer
# needs: GoogleTest, the real PDF readers every produced file is checked
# with (qpdf, poppler, MuPDF, Ghostscript, and pdf.js under Node.js), the
# manual page checkers (mandoc, groff), pkg-config for the downstream build
# against an install, an X server with a window manager and the tools that
# drive and photograph the composer's windows, the accessibility bus a
# screen reader lists them through, the desktop entry's and the metadata's
# checkers, the Debian package tools and lintian, a FAT file system through
# FUSE for the output file's fallbacks, and a decimal-comma locale. With
# KORVEL_NO_INSTALL=1 it only names what is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# The machine's own Node.js and npm when it has them, Debian's otherwise.
node=()
command -v node >/dev/null && command -v npm >/dev/null || node=(nodejs npm)
"$here/scripts/composer-packages.sh" libgtest-dev qpdf poppler-utils mupdf-tools ghostscript "${node[@]}" mandoc \
  groff-base pkg-config xvfb xauth openbox imagemagick xdotool wmctrl at-spi2-core python3-pyatspi dbus-daemon \
  desktop-file-utils appstream dpkg-dev file lintian fusefat dosfstools locales
"$here/scripts/ensure-locale.sh" de_DE.UTF-8
CMAKE_ARGS="-DBUILD_TESTING=ON -DKORDOC_COMPOSER=ON ${CMAKE_ARGS:-}" "$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
# pdf.js, the reader of web browsers, from the npm registry at a pinned
# version (one that runs on Node.js 18 and later), into the build folder,
# where the tests' reader checker (tests/support/pdfreaders.mjs) finds it.
pdfjs=4.8.69
installed=$(node -p "require('$build/pdfjs/node_modules/pdfjs-dist/package.json').version" 2>/dev/null || true)
if [ "$installed" != "$pdfjs" ]; then
  if [ "${KORVEL_NO_INSTALL:-}" = 1 ]; then
    echo "Missing: pdf.js $pdfjs in $build/pdfjs" >&2
    echo "KORVEL_NO_INSTALL=1, so nothing is installed. To install it:" >&2
    echo "  npm install --prefix $build/pdfjs pdfjs-dist@$pdfjs" >&2
    exit 1
  fi
  echo "Installing pdf.js $pdfjs into $build/pdfjs"
  npm install --prefix "$build/pdfjs" --no-audit --no-fund --omit=optional --loglevel=error "pdfjs-dist@$pdfjs" >/dev/null
fi
cd "$build"
ctest --output-on-failure -j"$(nproc)"
