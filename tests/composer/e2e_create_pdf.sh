#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The composer as a user drives it: started with a sim on its command line,
# the window made smaller and larger again, Create PDF pressed with its
# keyboard accelerator (Alt+C), the save dialog confirmed with Enter, then
# Save (Alt+V). The PDF must pass the readers, hold the text and look, page
# for page, exactly like korgen's PDF of the same sim; so must korgen's PDF
# of the sim the composer saved: looking and resizing change nothing.
# Usage: e2e_create_pdf.sh PROGRAM EXAMPLES
program=$1 examples=$2
. "$(dirname "$0")/xsession.sh"

cp -r "$examples" "$work/pub"
settings "$work/pub"
cd "$work/pub"
"$program" tour.sim >"$work/composer.log" 2>&1 &
pids+=($!)
workspace=$(wait_window "Korvel Composer: tour.sim")
sleep 1
xdotool windowactivate --sync "$workspace" 2>/dev/null || true
# A maximised window keeps its size: it is made an ordinary one first.
wmctrl -i -r "$workspace" -b remove,maximized_vert,maximized_horz
for size in 700,500 1200,780; do
  wmctrl -i -r "$workspace" -e "0,0,0,$size"
  sleep 0.5
done
[ "$(xdotool getwindowgeometry "$workspace" | grep -o '[0-9]*x[0-9]*')" = 1200x780 ] || { echo "the window kept its size"; exit 1; }
xdotool key --window "$workspace" alt+c
dialog=$(wait_window "Create PDF")
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
# Typed at the focused dialog: Return closes it on the key press, and a
# release sent to its window by name would find it gone.
xdotool key Return
wait_file "$work/pub/tour.pdf"
wait_window "tour.pdf" >/dev/null
"$(dirname "$program")/pdfreaders" "$work/pub/tour.pdf"
text=$(pdftotext "$work/pub/tour.pdf" - 2>/dev/null)
grep -q "A tour of Korvel" <<<"$text" || { echo "the PDF lacks its text"; exit 1; }
pdfinfo "$work/pub/tour.pdf" | grep -q "^Pages: *[1-9]"
echo "created $(pdfinfo "$work/pub/tour.pdf" | grep ^Pages)"

# The same page as korgen draws it, at 50 dots per inch.
korgen=$(dirname "$program")/korgen
same_pages() {
  rm -rf "$work/png"
  mkdir -p "$work/png"
  pdftoppm -r 50 "$1" "$work/png/a" 2>/dev/null
  pdftoppm -r 50 "$2" "$work/png/b" 2>/dev/null
  for a in "$work"/png/a-*.ppm; do
    b=${a/\/a-/\/b-}
    cmp -s "$a" "$b" || { echo "$(basename "$a"): $1 and $2 differ"; return 1; }
  done
  [ "$(ls "$work"/png/a-* | wc -l)" = "$(ls "$work"/png/b-* | wc -l)" ]
}
"$korgen" tour korgen-tour >/dev/null
same_pages "$work/pub/tour.pdf" "$work/pub/korgen-tour.pdf"

# Save offers the opened sim's own name; replacing it is confirmed.
before=$(stat -c %Y.%s tour.sim)
xdotool windowactivate --sync "$workspace" 2>/dev/null || true
xdotool key --window "$workspace" alt+v
dialog=$(wait_window "Save as")
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool key Return
sleep 1
xdotool key alt+y
for _ in $(seq 1 100); do
  [ "$(stat -c %Y.%s tour.sim)" != "$before" ] && break
  sleep 0.2
done
[ "$(stat -c %Y.%s tour.sim)" != "$before" ] || { echo "tour.sim was not saved"; exit 1; }
sleep 0.5
"$korgen" tour korgen-saved >/dev/null
same_pages "$work/pub/korgen-saved.pdf" "$work/pub/korgen-tour.pdf"
echo "the composer's PDF and its saved sim draw as korgen draws the tour"
