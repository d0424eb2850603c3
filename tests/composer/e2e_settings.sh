#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Two composers running at once on the same settings, as a user who starts
# a second one meets them: the first changes the page width, the second the
# page height, and the first to end does not lose its change to the second,
# which still holds the value it read at its start. The settings begin
# with values that are not valid (a page width of -5, a height of "abc",
# hints "perhaps"): each composer shows the defaults, and what neither
# changed stays in the file as it was.
# Usage: e2e_settings.sh PROGRAM
program=$1
. "$(dirname "$0")/xsession.sh"

mkdir -p "$work/pub"
conf="$XDG_CONFIG_HOME/Vantrel Software/Korvel Composer.conf"
printf '[Settings]\ninitdir=%s\nShowHelp=false\nPageWidth=-5\nPageHeight=abc\nHints=perhaps\n' "$work/pub" >"$conf"
stored() { sed -n "s/^$1=//p" "$conf"; }

# start NAME: a composer, its process id in pid_NAME and its workspace's
# window in window_NAME.
start() {
  "$program" >"$work/$1.log" 2>&1 &
  local pid=$!
  pids+=($pid)
  local id=""
  for _ in $(seq 1 150); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Korvel Composer 2" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] || { echo "composer $1 showed no workspace"; cat "$work/$1.log"; exit 1; }
  printf -v "pid_$1" '%s' "$pid"
  printf -v "window_$1" '%s' "$id"
  sleep 1
}

# type_into WINDOW KEY TEXT: the field the label's Alt+KEY reaches, its text
# replaced by TEXT and left with Tab.
type_into() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool key --window "$1" "alt+$2" ctrl+a
  xdotool type --window "$1" "$3"
  xdotool key --window "$1" Tab
  sleep 0.3
}

# close NAME: the workspace closed as a user closes it, and the program
# ended.
close() {
  local pid_name="pid_$1" window_name="window_$1"
  local pid=${!pid_name} window=${!window_name}
  wmctrl -i -c "$window"
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.2; done
  echo "composer $1 did not end"
  cat "$work/$1.log"
  exit 1
}

start first
start second
type_into "$window_first" w 7.25
type_into "$window_second" h 4.5
shot "$work/two.png"
close first
[ "$(stored PageWidth)" = "7.25" ] || { echo "the first wrote PageWidth=$(stored PageWidth)"; exit 1; }
[ "$(stored PageHeight)" = "abc" ] || { echo "the first wrote PageHeight=$(stored PageHeight)"; exit 1; }
close second
for expected in PageWidth=7.25 PageHeight=4.5 Hints=perhaps "initdir=$work/pub"; do
  got="${expected%%=*}=$(stored "${expected%%=*}")"
  if [ "$got" != "$expected" ]; then
    echo "the settings hold $got, not $expected:"
    cat "$conf"
    exit 1
  fi
done
echo "two composers kept each other's changes; values not valid stayed as they were"
