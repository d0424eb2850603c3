#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds everything (the composer included) and runs every test. Installs
# what the tests need: the compiler, GoogleTest and Qt 6, the real PDF
# readers every produced file is checked with (qpdf, poppler, MuPDF,
# Ghostscript, and pdf.js under Node.js), the manual page checkers (mandoc,
# groff), pkg-config for the downstream build against an install, an X
# server with a window manager for the composer's end-to-end tests, the
# desktop entry's checker, and a decimal-comma locale.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/composer-packages.sh"
"$here/scripts/ensure-packages.sh" libgtest-dev qpdf poppler-utils mupdf-tools ghostscript libjpeg-dev mandoc \
  groff-base pkg-config xvfb xauth openbox imagemagick xdotool wmctrl desktop-file-utils fusefat dosfstools
# The machine's own Node.js and npm when it has them, Debian's otherwise.
command -v node >/dev/null && command -v npm >/dev/null || "$here/scripts/ensure-packages.sh" nodejs npm
"$here/scripts/ensure-locale.sh" de_DE.UTF-8
CMAKE_ARGS="-DBUILD_TESTING=ON -DKORDOC_COMPOSER=ON ${CMAKE_ARGS:-}" "$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
# pdf.js, the reader of web browsers, from the npm registry at a pinned
# version (one that runs on Node.js 18 and later), into the build folder,
# where the tests' reader checker (tests/support/pdfreaders.mjs) finds it.
pdfjs=4.8.69
installed=$(node -p "require('$build/pdfjs/node_modules/pdfjs-dist/package.json').version" 2>/dev/null || true)
if [ "$installed" != "$pdfjs" ]; then
  echo "Installing pdf.js $pdfjs into $build/pdfjs"
  npm install --prefix "$build/pdfjs" --no-audit --no-fund --omit=optional --loglevel=error "pdfjs-dist@$pdfjs" >/dev/null
fi
cd "$build"
ctest --output-on-failure -j"$(nproc)"
