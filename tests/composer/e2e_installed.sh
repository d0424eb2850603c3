#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The composer as a user of a package meets it: installed from this build
# into a staging folder (DESTDIR), started from there under a real X server
# with a window manager. Its desktop entry and icons must be where desktops
# look; the mini help must find the installed composer.pdf; the shipped
# example must become a PDF the readers accept. It takes the README's
# pictures of the workspace and of the viewer on the way.
# Usage: e2e_installed.sh CMAKE BUILD PREFIX EXAMPLES SCREENSHOTS
cmake=$1 build=$2 prefix=$3 examples=$4 screenshots=$5
. "$(dirname "$0")/xsession.sh"

stage=$work/stage
DESTDIR=$stage "$cmake" --install "$build" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
root=$stage$prefix
program=$root/bin/kordoc
[ -x "$program" ] || { echo "no installed program at $program"; exit 1; }

desktop-file-validate "$root/share/applications/korvel-composer.desktop"
grep -qx "Exec=kordoc %f" "$root/share/applications/korvel-composer.desktop"
[ -s "$root/share/icons/hicolor/scalable/apps/korvel-composer.svg" ]
size=$(/usr/bin/identify -format "%wx%h" "$root/share/icons/hicolor/48x48/apps/korvel-composer.png")
[ "$size" = "48x48" ] || { echo "the 48 pixel icon is $size"; exit 1; }

# What the desktop is asked to open is written down instead; it says it
# has a program for PDF files.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
printf '#!/bin/sh\necho reader.desktop\n' >"$work/bin/xdg-mime"
chmod +x "$work/bin/xdg-open" "$work/bin/xdg-mime"
export PATH=$work/bin:$PATH

cp -r "$examples" "$work/pub"
printf '[Settings]\ninitdir=%s\n' "$work/pub" >"$XDG_CONFIG_HOME/Vantrel Software/Korvel Composer.conf"
cd "$work/pub"
"$program" tour.sim >"$work/composer.log" 2>&1 &
composer=$!
pids+=($composer)

workspace=$(wait_window "Korvel Composer: tour.sim")
# The splash closes on a click, and the mini help comes up.
close_splash
# The mini help has the focus, and closes when it loses it: the keys go to
# it as typed, without asking the window manager for anything.
help=$(wait_window "To get you started")
sleep 0.5
xdotool key shift+Tab space
wait_file "$work/opened"
expected=$(readlink -f "$root/share/doc/korvel/composer.pdf")
opened=$(sed 's|^file://||' "$work/opened")
[ "$(readlink -f "$opened")" = "$expected" ] || { echo "the mini help opened $opened, not $expected"; exit 1; }
xdotool key Escape
sleep 1

# The tour's first page, laid out, then its PDF in the viewer.
xdotool windowactivate --sync "$workspace" 2>/dev/null || true
# The first page tab, in the row under the text toolbar.
xdotool mousemove --window "$workspace" 200 38 click 1
sleep 1
shot "$screenshots/composer-workspace.png"
xdotool key alt+c
wait_window "Create PDF" >/dev/null
sleep 0.5
xdotool key Return
wait_file "$work/pub/tour.pdf"
viewer=$(wait_window "tour.pdf")
wait_window "Quick buttons" >/dev/null
sleep 2
shot "$screenshots/composer-viewer.png"
"$build/bin/pdfreaders" "$work/pub/tour.pdf"
text=$(pdftotext "$work/pub/tour.pdf" - 2>/dev/null)
grep -q "A tour of Korvel" <<<"$text" || { echo "the PDF lacks its text"; exit 1; }

# Quitting an unchanged publication ends the program at once, cleanly.
xdotool windowactivate --sync "$workspace" 2>/dev/null || true
sleep 0.5
xdotool key alt+F4
for _ in $(seq 1 50); do kill -0 "$composer" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$composer" 2>/dev/null; then
  echo "the composer did not end; its windows:"
  for id in $(xdotool search --name '.' 2>/dev/null); do
    echo "$(xdotool getwindowname "$id") $(xwininfo -id "$id" 2>/dev/null | grep 'Map State')"
  done
  [ -n "${KEEP_E2E:-}" ] && shot "$work/stuck.png"
  cat "$work/composer.log"
  command -v gdb >/dev/null && gdb -p "$composer" -batch -ex "thread apply all bt" 2>/dev/null | grep -E "^#|^Thread" | grep -A25 "^Thread 1 "
  exit 1
fi
wait "$composer" || { echo "the composer ended with status $?"; cat "$work/composer.log"; exit 1; }
echo "installed composer: $(pdfinfo "$work/pub/tour.pdf" | grep ^Pages)"
