#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Makes sure the locales named on the command line (for example
# de_DE.UTF-8) exist, so tests can run under a decimal-comma locale.
# With KORVEL_NO_INSTALL=1 it only checks, names the missing ones and exits
# with status 1 when there are any.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/ensure-packages.sh" locales
missing=()
for name in "$@"; do
  normal=$(echo "$name" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$normal" || missing+=("$name")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "${KORVEL_NO_INSTALL:-}" = 1 ]; then
  echo "Missing locales: ${missing[*]}" >&2
  echo "KORVEL_NO_INSTALL=1, so none is made. To make one:" >&2
  for name in "${missing[@]}"; do
    echo "  sudo localedef -i ${name%%.*} -f ${name##*.} $name" >&2
  done
  exit 1
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
for name in "${missing[@]}"; do
  echo "Making the locale $name"
  $sudo localedef -i "${name%%.*}" -f "${name##*.}" "$name"
done
