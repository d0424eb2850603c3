#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages named on the command line that are missing:
#   scripts/ensure-packages.sh PACKAGE...
# Checks first, and runs apt-get only when something is missing, after
# naming what it is about to install. When another program holds the
# package manager's lock (an unattended upgrade, another install), it waits
# for it, up to KORVEL_APT_WAIT seconds (600 by default), instead of failing.
# With KORVEL_NO_INSTALL=1 it installs nothing: it names what is missing and
# exits with status 1, or exits with 0 when nothing is.
set -euo pipefail
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "${KORVEL_NO_INSTALL:-}" = 1 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "KORVEL_NO_INSTALL=1, so nothing is installed. To install them:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing missing Debian packages: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
wait_seconds="${KORVEL_APT_WAIT:-600}"
deadline=$((SECONDS + wait_seconds))
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# apt-get waits for dpkg's lock by itself, but gives up at once on other
# locks, such as that of the package lists (apt-get update): a run that
# failed on a lock is started again until the deadline.
apt() {
  local told=""
  while true; do
    $sudo env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$wait_seconds" "$@" 2>&1 |
      tee "$log" && return 0
    local status=${PIPESTATUS[0]}
    grep -q "Could not get lock" "$log" && [ $SECONDS -lt $deadline ] || return "$status"
    [ -n "$told" ] || echo "Waiting for the other program that uses the package manager to finish ..." >&2
    told=1
    sleep 5
  done
}
apt update -qq
apt install -y -qq --no-install-recommends "${missing[@]}"
