#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Makes sure the locales named on the command line (for example
# de_DE.UTF-8) exist, so tests can run under a decimal-comma locale.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/ensure-packages.sh" locales
for name in "$@"; do
  normal=$(echo "$name" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$normal" && continue
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i "${name%%.*}" -f "${name##*.}" "$name"
done
