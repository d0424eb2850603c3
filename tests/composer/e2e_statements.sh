#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The statements dialog as a user drives it under a real X server and window
# manager, with the keyboard only: the Font tab applied, the dialog back
# where the user moved it, the sample plug-in applied as chosen (the helper
# process runs it), a border chosen in the border dialog and used by a
# command link, a movie played in the preview and inserted, Done. Screenshots of the dialog, the border dialog and the
# playing movie.
# Usage: e2e_statements.sh DRIVER PROGRAM_FOLDER SCREENSHOT_FOLDER MOVIE
driver=$1 program=$2 shots=$3 movie=$4
. "$(dirname "$0")/xsession.sh"

# wait_gone NAME: until no visible window's title matches.
wait_gone() {
  for _ in $(seq 1 150); do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)" ] && return 0
    sleep 0.2
  done
  echo "window $1 stays" >&2
  return 1
}

# rounds: how many statements the driver has printed.
rounds() {
  grep -c '^inserted:$' "$work/out.txt" || true
}

# apply: Apply (Alt+A) on the dialog, the statement printed, and the dialog
# that comes back for the next round, active. Each round is a new window:
# the one just applied may still show for a moment after the statement is
# printed, and a key sent to it once it is gone fails, so wait for the new.
apply() {
  local before old=$dialog
  before=$(rounds)
  xdotool key --window "$dialog" alt+a
  for _ in $(seq 1 150); do [ "$(rounds)" -gt "$before" ] && break; sleep 0.1; done
  for _ in $(seq 1 50); do
    dialog=$(wait_window "Insert PDF statements")
    [ "$dialog" != "$old" ] && break
    sleep 0.2
  done
  sleep 0.3
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
}

mkdir -p "$work/pub"
cp "$movie" "$work/pub/countdown.avi"
"$driver" "$program" "$work/pub" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
pids+=($pid)
dialog=$(wait_window "Insert PDF statements")
sleep 1
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
# The Font tab shows first. Moved by the user, the dialog comes back
# where it was after Apply.
sleep 0.5
shot_window "$dialog" "$shots/statements-font.png"
xdotool windowmove --sync "$dialog" 30 40 2>/dev/null || true
sleep 0.5
moved=$(xdotool getwindowgeometry "$dialog" | grep Position)
apply
sleep 0.5
back=$(xdotool getwindowgeometry "$dialog" | grep Position)
if [ "$back" != "$moved" ]; then
  echo "moved to $moved, the dialog came back at $back"
  exit 1
fi
# On to the Plugins tab, its first plug-in already chosen: Apply runs it
# at once.
for _ in $(seq 1 2); do xdotool key --window "$dialog" ctrl+shift+Tab; sleep 0.1; done
sleep 0.5
shot_window "$dialog" "$shots/statements-plugins.png"
apply
xdotool key --window "$dialog" alt+b
borders=$(wait_window "Box borders")
sleep 0.5
shot_window "$borders" "$shots/statements-borders.png"
xdotool windowactivate --sync "$borders" 2>/dev/null || true
xdotool key --window "$borders" Down Down
# The box is gone before the key is released: that may fail harmlessly.
xdotool key --window "$borders" Return 2>/dev/null || true
# Keys reach the statements dialog only once the modal box is gone.
wait_gone "Box borders"
sleep 0.3
# Command tab: with the thick border chosen.
for _ in $(seq 1 4); do xdotool key --window "$dialog" ctrl+Tab; sleep 0.1; done
apply
# Movie tab: past the four fields of its box to the movie's name, played.
for _ in $(seq 1 3); do xdotool key --window "$dialog" ctrl+shift+Tab; sleep 0.1; done
for _ in $(seq 1 4); do xdotool key --window "$dialog" Tab; sleep 0.1; done
xdotool type --window "$dialog" countdown.avi
sleep 0.3
xdotool key --window "$dialog" alt+p
sleep 1.5
shot_window "$dialog" "$shots/statements-movie.png"
apply
# Done ends the rounds and the driver with them: the window may be gone
# before the keys are released.
xdotool key --window "$dialog" alt+d 2>/dev/null || true
# A sanitized build takes its time to check for leaks at the end.
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
  echo "the dialog did not end the rounds; inserted so far:"
  cat "$work/out.txt"
  exit 1
fi
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the driver ended with status $status; stderr:"
  cat "$work/err.txt"
  exit 1
fi
cat "$work/out.txt"
expected='inserted:
pdf(" /F9 10 Tf 10 TL ")

inserted:
Hello plugin! (3.00 by 0.50 inches)

inserted:
link([0.00,-1.00,2.00,-0.50],"/Border [0 0 2]",go(-1,""))

inserted:
annot([0.00,-1.00,2.00,-0.50],"/Border [0 0 2]","countdown.avi")
'
if [ "$(cat "$work/out.txt")" != "$(printf '%s' "$expected")" ]; then
  echo "unexpected statements; stderr:"
  cat "$work/err.txt"
  exit 1
fi
