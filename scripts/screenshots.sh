#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Refreshes the README's pictures from the last test run: the end-to-end
# tests take them under Xvfb (scripts/test.sh runs them).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
mkdir -p "$here/docs/images"
for shot in "$build"/screenshots/*.png; do
  [ -e "$shot" ] || { echo "No screenshots yet: run scripts/test.sh first."; exit 1; }
  cp "$shot" "$here/docs/images/"
  echo "docs/images/$(basename "$shot")"
done
