#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A user lays out a page with the real mouse and keyboard: adds a page
# (Alt+A), drags a text file from the file list onto it, double-clicks the
# snippet to edit its stream, types, applies (Alt+A in the editor), and
# creates the PDF (Alt+C, Enter). The PDF must pass the readers and show
# the typed words. The screenshot shows the workspace with the editor open.
# Usage: e2e_edit_stream.sh PROGRAM SCREENSHOT
program=$1 screenshot=$2
. "$(dirname "$0")/xsession.sh"

mkdir -p "$work/pub"
printf 'Written in a file\r\nand edited in the composer\r\n' >"$work/pub/story.txt"
settings "$work/pub"
cd "$work/pub"
"$program" >"$work/composer.log" 2>&1 &
pids+=($!)
# The splash, shown over the workspace for a while, is clicked away.
workspace=$(wait_window "Korvel Composer 2.0.2.0 - ")
close_splash
sleep 1
xdotool windowactivate --sync "$workspace" 2>/dev/null || true
xdotool key --window "$workspace" alt+a
sleep 1

# Places inside the maximised workspace, from its client area's top-left
# corner: the file list's first entry in the control panel on the left,
# and a point on the page clear of where the editor opens.
at() { xdotool mousemove --window "$workspace" "$1" "$2"; }
at 30 62
sleep 0.3
xdotool click 1
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  at $((30 + step * 70)) $((62 + step * 8))
  sleep 0.05
done
at 760 140
sleep 0.5
at 762 142
sleep 0.5
xdotool mouseup 1
sleep 1

# The snippet window sits at the drop point: a double-click in its body
# opens the stream editor on it.
at 860 300
xdotool click --repeat 2 --delay 100 1
editor=$(wait_window "Stream editor")
sleep 0.5
xdotool windowactivate --sync "$editor" 2>/dev/null || true
# The caret waits one character before the end: at the end of the last line.
xdotool type --window "$editor" --delay 20 " by hand"
sleep 0.5
shot "$screenshot"
xdotool key --window "$editor" alt+a
sleep 0.5
grep -q "composer by hand" "$work/pub/story.txt" || { echo "apply did not write the file"; exit 1; }

xdotool windowactivate --sync "$workspace" 2>/dev/null || true
xdotool key --window "$workspace" alt+c
dialog=$(wait_window "Create PDF")
# Enter as the keyboard gives it, to the dialog once it has the focus.
sleep 1
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool key Return
wait_file "$work/pub/new.pdf"
"$(dirname "$program")/pdfreaders" "$work/pub/new.pdf"
pdfinfo "$work/pub/new.pdf" | grep -q "^Pages: *1$"
text=$(pdftotext "$work/pub/new.pdf" - 2>/dev/null)
grep -q "and edited in the composer by hand" <<<"$text" || { echo "the PDF lacks the typed text:"; echo "$text"; exit 1; }
echo "the PDF shows the edited stream"
