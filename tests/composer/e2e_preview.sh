#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The page as the workspace shows it, under a real X server and window
# manager. Opened on the tour, the page shows the picture and the header
# band where korgen's PDF of the tour has them (pdftoppm draws that page at
# the panel's size); Ctrl and the wheel zoom in; a window dragged by 100
# mouse moves renders the page a few times only and leaves it as the drag
# ended. Opened on a sim whose stream the engine refuses, the page shows the
# marker with the engine's message and no box comes up.
# Usage: e2e_preview.sh PROGRAM KORGEN PAGECHECK EXAMPLES
program=$1 korgen=$2 pagecheck=$3 examples=$4
. "$(dirname "$0")/xsession.sh"

cp -r "$examples" "$work/pub"
settings "$work/pub"
cd "$work/pub"
export QT_LOGGING_RULES="korvel.preview.debug=true"

# start SIM LOG: the composer on SIM, its splash clicked away; the process
# is $composer, its workspace's window $workspace.
start() {
  "$program" "$1" >"$2" 2>&1 &
  composer=$!
  pids+=($composer)
  workspace=$(wait_window "Korvel Composer: $1")
  close_splash
  sleep 1
  xdotool windowactivate --sync "$workspace" 2>/dev/null || true
}

renders() { grep -c "rendering request" "$1" || true; }

# settle LOG: until the preview has shown what it was last asked for.
settle() {
  for _ in $(seq 1 100); do
    local asked shown
    asked=$(grep -o "rendering request [0-9]*" "$1" | tail -n1 | grep -o "[0-9]*$" || true)
    shown=$(grep -o "showing request [0-9]*" "$1" | tail -n1 | grep -o "[0-9]*$" || true)
    [ -n "$asked" ] && [ "$asked" = "$shown" ] && { sleep 0.5; return 0; }
    sleep 0.1
  done
  echo "the preview did not settle"; cat "$1"
  return 1
}

log=$work/tour.log
start tour.sim "$log"
settle "$log"

# The page panel, found from a point of the desk to the page's right.
eval "$(xdotool getwindowgeometry --shell "$workspace")"
shot "$work/opened.png"
read -r left top width height < <("$pagecheck" locate "$work/opened.png" $((X + WIDTH - 20)) $((Y + HEIGHT / 2)) 8.5 11)
echo "the page panel: ${width}x$height at $left,$top"
grep -q "rendering request .* at ${width}x$height" "$log" || { echo "no preview of the panel's size"; cat "$log"; exit 1; }

# korgen's page, drawn at the panel's size.
"$korgen" tour korgen-tour >/dev/null
pdftoppm -png -f 1 -l 1 -scale-to-x "$width" -scale-to-y "$height" -singlefile korgen-tour.pdf "$work/reference"
# The header band right of its title, the picture: inside their frames,
# which cover nothing of them.
"$pagecheck" compare "$work/opened.png" "$work/reference.png" "$left" "$top" "$width" "$height" 8.5 11 \
  same:5.5,10.22,2.5,0.38 same:4.75,7.65,2.8,1.2 paper:4.5,6.2,1.0,0.5

# A drag of the picture's frame from inside its box: 100 moves, 30 pixels
# right and 20 up in the end, where no edge comes near enough to another
# line to snap.
read -r px py < <("$pagecheck" point "$left" "$top" "$width" "$height" 8.5 11 4.55 9.2833)
before=$(renders "$log")
moves="mousemove $((px + 40)) $((py + 12)) mousedown 1"
for i in $(seq 0 99); do
  dx=1 dy=-1
  [ "$i" -ge 65 ] && dx=-1
  [ "$i" -ge 60 ] && dy=1
  moves="$moves mousemove_relative -- $dx $dy sleep 0.01"
done
started=$(date +%s%N)
# shellcheck disable=SC2086
xdotool $moves mouseup 1
took=$((($(date +%s%N) - started) / 1000000))
settle "$log"
during=$(($(renders "$log") - before))
echo "a drag of 100 moves in $took ms rendered the page $during times"
# A few times a second while the drag lasts (longer on a busy or
# instrumented machine), once more when it ends; never once a move.
allowed=$((took / 100 + 3))
[ "$during" -ge 1 ] && [ "$during" -le "$allowed" ] && [ "$during" -lt 50 ] ||
  { echo "the drag rendered $during times in $took ms"; exit 1; }
shot "$work/dragged.png"
# The picture as the drag left it; where it was, paper.
"$pagecheck" compare "$work/dragged.png" "$work/reference.png" "$left" "$top" "$width" "$height" 8.5 11 \
  same:4.75,7.65,2.8,1.2@30,-20 paper:4.6,7.65,0.4,1.2

# Ctrl and the wheel over the page: one step larger, rendered at that size.
xdotool mousemove $((left + width / 2)) $((top + height / 2)) keydown ctrl click 4 keyup ctrl
settle "$log"
larger=$(grep -o "rendering request [0-9]* at [0-9]*x" "$log" | tail -n1 | grep -o "[0-9]*x$" | tr -d x)
[ "$larger" -gt "$width" ] || { echo "Ctrl and the wheel did not zoom in: $larger"; exit 1; }
kill "$composer"
wait "$composer" 2>/dev/null || true

# A destination whose only "%" is doubled: the engine cannot make the page.
cat >broken.sim <<'EOF'
snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],"link([0,0,1,1],\"\",go(2,\"[ %% /Fit ]\"))\nText")
apage([paper(0,0,8.5,11)],[1])
EOF
log=$work/broken.log
start broken.sim "$log"
settle "$log"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$workspace")"
shot "$work/broken.png"
for title in Error Warning Information Confirm; do
  if xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; then
    echo "a box titled $title came up"
    exit 1
  fi
done
# The marker: its yellow on the page.
"$pagecheck" colour "$work/broken.png" "$X" "$Y" "$WIDTH" "$HEIGHT" ffe9a8 200 || { echo "no marker on the page"; exit 1; }
echo "the page shows what prints, follows a drag with $during renders, and marks what the engine refused"
