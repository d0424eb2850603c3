#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Frames under a real X server, moved with the real pointer and keys, on a
# letter page of a large text with a small picture inside it and two small
# texts. Each step is saved with Save (Alt+V) and checked in the sim the
# composer wrote:
# - a click picks the small picture inside the large text after the text
#   was clicked, and Alt and a click pick the text beneath it;
# - a frame dragged until its edge comes near another frame's edge snaps
#   onto it; the same drag with Alt held does not;
# - a guide dragged out of the ruler onto the page holds a frame dragged
#   near it;
# - a rubber band round two frames and Align, Centres from the right-click
#   menu are one step: one Ctrl+Z puts both back;
# - a frame dragged past the page's left edge is drawn whole on the desk;
# - the arrow keys move a frame a hundredth of an inch (a tenth with
#   Shift) at Fit page and at two larger zooms.
# Screenshots of each step are kept with KEEP_E2E=1.
# Usage: e2e_frames.sh PROGRAM PAGECHECK
program=$1 pagecheck=$2
. "$(dirname "$0")/xsession.sh"
[ -z "${KEEP_E2E:-}" ] || echo "screenshots and files in $work"

# The window manager's own Alt and a click (move the window, as many
# desktops have it) would take the composer's Alt+click: the window
# manager moves windows with the Super key instead, as other desktops do.
mkdir -p "$work/wm"
sed 's/mousebind button="A-/mousebind button="W-/' /etc/xdg/openbox/rc.xml >"$work/wm/rc.xml"
grep -q 'button="A-' "$work/wm/rc.xml" && { echo "the window manager still moves windows with Alt"; exit 1; }
openbox --replace --config-file "$work/wm/rc.xml" --startup "touch $work/wm/ready" >"$work/wm/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -e "$work/wm/ready" ] && break; sleep 0.1; done
[ -e "$work/wm/ready" ] || { echo "the window manager did not start again"; cat "$work/wm/openbox.log"; exit 1; }

mkdir -p "$work/pub"
cd "$work/pub"
/usr/bin/convert -size 144x72 gradient:'#2060c0'-'#f0c040' picture.jpg
printf 'Dear reader,\r\nthis letter holds a picture.\r\n' >letter.txt
printf 'Frame A\r\n' >a.txt
printf 'Frame B\r\n' >b.txt
# 1: the picture, two inches by one (a point a pixel), inside 2: the
# letter, 0.5 to 5.5 across and 5.5 to 9.5 up; 3 and 4: two small texts
# below. Pictures come first, as the composer saves a sim, so the numbers
# stay. No edge or centre line of one frame lies near another's where the
# drags below bring them, but for the one each drag means to meet.
cat >frames.sim <<'EOF'
snippet(1,0,[0,0,144,72],[1,0,0,1,2,7],"picture.jpg")
snippet(2,0,[0,0,5,4],[1,0,0,1,0.5,5.5],"letter.txt")
snippet(3,0,[0,0,1.2,0.8],[1,0,0,1,1,2.8],"a.txt")
snippet(4,0,[0,0,1.5,1.5],[1,0,0,1,6.5,1],"b.txt")
apage([paper(0,0,8.5,11)],[1,2,3,4])
EOF
settings "$work/pub"
export QT_LOGGING_RULES="korvel.preview.debug=true"
log=$work/composer.log
"$program" frames.sim >"$log" 2>&1 &
composer=$!
pids+=("$composer")
workspace=$(wait_window "Korvel Composer: frames.sim")
close_splash
xdotool windowactivate --sync "$workspace" 2>/dev/null || true

fail() {
  echo "$1"
  shot "$work/failed.png"
  echo "frames.sim:" && cat frames.sim
  exit 1
}

# settle: until the preview has shown what it was last asked for.
settle() {
  for _ in $(seq 1 100); do
    local asked shown
    asked=$(grep -o "rendering request [0-9]*" "$log" | tail -n1 | grep -o "[0-9]*$" || true)
    shown=$(grep -o "showing request [0-9]*" "$log" | tail -n1 | grep -o "[0-9]*$" || true)
    [ -n "$asked" ] && [ "$asked" = "$shown" ] && return 0
    sleep 0.1
  done
  echo "the preview did not settle"
  cat "$log"
  return 1
}

step=0
# screenshot NAME: the screen as this step left it, in $taken.
screenshot() {
  step=$((step + 1))
  taken="$work/$(printf %02d $step)-$1.png"
  shot "$taken"
}

# save: Save (Alt+V), its dialog confirmed with Enter and its question
# whether to replace the sim with Alt+Y; until the sim on disk has changed
# and the title shows no unsaved change.
save() {
  local before dialog
  before=$(cksum <frames.sim)
  xdotool key alt+v
  dialog=$(wait_window "^Save as .SIM file$") || fail "Save showed no dialog"
  xdotool windowactivate --sync "$dialog" 2>/dev/null || true
  xdotool key Return
  # The question comes over the dialog, under the dialog's title.
  local asked=""
  for _ in $(seq 1 100); do
    [ "$(xdotool search --onlyvisible --name "^Save as .SIM file$" 2>/dev/null | wc -l)" -ge 2 ] && asked=1 && break
    sleep 0.1
  done
  [ -n "$asked" ] || fail "Save did not ask whether to replace frames.sim"
  xdotool key alt+y
  for _ in $(seq 1 100); do
    [ "$(cksum <frames.sim)" != "$before" ] &&
      [[ "$(xdotool getwindowname "$workspace")" != *"*" ]] && {
      # The keys go to the workspace again, whichever window the window
      # manager gave the focus once the dialog went.
      xdotool windowactivate --sync "$workspace" 2>/dev/null || true
      return 0
    }
    sleep 0.1
  done
  fail "Save did not write frames.sim"
}

# place N: "X Y" of snippet N, its bottom-left corner in inches, as saved.
place() {
  sed -nE "s/^snippet\($1,[0-9]+,\[[^]]*\],\[[^,]*,[^,]*,[^,]*,[^,]*,([^,]*),([^],]*)\].*/\1 \2/p" frames.sim
}

# expect N X Y: snippet N was saved at X, Y (to a millionth of an inch).
expect() {
  local got
  got=$(place "$1")
  awk -v got="$got" -v x="$2" -v y="$3" 'BEGIN {
    split(got, g, " "); exit !(g[1] != "" && (g[1] - x) ^ 2 < 1e-12 && (g[2] - y) ^ 2 < 1e-12) }' ||
    fail "snippet $1 is at ${got:-nowhere}, not at $2 $3"
}

settle
eval "$(xdotool getwindowgeometry --shell "$workspace")"
screenshot opened
opened=$taken
# The page panel, found from a point of the desk to the page's right.
read -r left top width height < <("$pagecheck" locate "$opened" $((X + WIDTH - 20)) $((Y + HEIGHT / 2)) 8.5 11)
[ -n "${height:-}" ] || fail "no page panel on the screen"
echo "the page: ${width}x$height pixels at $left,$top"

# at X_IN Y_IN: where a point of the page is on the screen.
at() {
  "$pagecheck" point "$left" "$top" "$width" "$height" 8.5 11 "$1" "$2"
}

# drag FROM_X FROM_Y TO_X TO_Y [alt]: a press, a move far enough to start
# the drag, then (with Alt held for the rest of the drag when asked) the
# way to the end in ten moves, and the release. Screen pixels.
drag() {
  local moves="mousemove $1 $2 mousedown 1 mousemove $(($1 + 2)) $(($2 + 2)) mousemove $(($1 + 4)) $2"
  [ "${5:-}" = alt ] && moves="$moves keydown alt"
  for i in $(seq 1 10); do
    moves="$moves mousemove $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))"
  done
  moves="$moves mouseup 1"
  [ "${5:-}" = alt ] && moves="$moves keyup alt"
  # shellcheck disable=SC2086
  xdotool $moves
}

# Picking: the letter clicked, then a point of the picture inside it picks
# the picture, which the right arrow moves; Alt and a click at the same
# point right after (the toolkit hears a double click) pick the letter
# beneath, which the left arrow moves.
read -r x y < <(at 1 6)
xdotool mousemove "$x" "$y" click 1
read -r x y < <(at 3 7.5)
xdotool mousemove "$x" "$y" click 1 key Right
xdotool keydown alt click 1 keyup alt key Left
save
screenshot picked
expect 1 2.01 7
expect 2 0.49 5.5
echo "a click picks the picture inside the letter, Alt and a click the letter beneath"

# Snapping: the small text 3 (1 to 2.2 across) dragged right until its
# right edge is 0.04 in short of text 4's left edge at 6.5, well within
# the 6 pixels it snaps at: it comes to rest against it.
read -r x y < <(at 1.6 3.2)
read -r x2 y2 < <(at 5.86 3.2)
drag "$x" "$y" "$x2" "$y2"
save
screenshot snapped
expect 3 5.3 2.8
# Undone, then the same drag with Alt held: where the mouse put it.
xdotool key ctrl+z
drag "$x" "$y" "$x2" "$y2" alt
save
screenshot alt
read -r ax ay < <(place 3)
awk -v x="$ax" -v y="$ay" 'BEGIN { exit !(x != 5.3 && (x - 5.26) ^ 2 < 0.03 ^ 2 && y == 2.8) }' ||
  fail "with Alt held, snippet 3 came to $ax $ay, not near 5.26 2.8 without snapping"
xdotool key ctrl+z
echo "a dragged frame snaps to another's edge, and with Alt held it does not"

# A guide dragged out of the ruler down the page's left side, let go on
# the page 5 in up it: the line across the page lies where the pointer
# was, to the hundredth, kept in the settings for this sim.
read -r ruler _ < <("$pagecheck" until "$opened" $((left - 5)) $((top + height / 2)) -1 0)
read -r x y < <(at 3 5)
drag $((ruler - 8)) "$y" "$x" "$y"
conf="$XDG_CONFIG_HOME/Vantrel Software/Korvel Composer.conf"
for _ in $(seq 1 100); do
  guide=$(sed -nE 's/^Guides.*frames\.sim=h([0-9.]+)$/\1/p' "$conf")
  [ -n "$guide" ] && break
  sleep 0.1
done
awk -v g="$guide" 'BEGIN { exit !(g != "" && (g - 5) ^ 2 < 0.02 ^ 2) }' || fail "no guide near 5 in: $(cat "$conf")"
# Text 4 (1 to 2.5 up) dragged up until its top is 0.04 in short of the
# guide: it comes to rest on the guide.
read -r x y < <(at 7.25 1.75)
read -r x2 y2 < <(at 7.25 "$(awk -v g="$guide" 'BEGIN { print g - 0.75 - 0.04 }')")
drag "$x" "$y" "$x2" "$y2"
save
screenshot guide
b4=$(awk -v g="$guide" 'BEGIN { print g - 1.5 }')
expect 4 6.5 "$b4"
echo "a guide dragged out of the ruler at $guide in holds a frame dragged near it"

# windows: how many windows of the composer are shown.
windows() {
  xdotool search --onlyvisible --pid "$composer" 2>/dev/null | wc -l
}

# A rubber band from the empty page below and left of text 3 to beyond
# text 4 holds the two texts whole. Align, Centres from the right-click
# menu, with the keyboard: both move so that their centres meet half way
# between their outer edges, 1 and 8 in.
read -r x y < <(at 0.8 2.6)
read -r x2 y2 < <(at 8.2 "$(awk -v g="$guide" 'BEGIN { print g + 0.2 }')")
drag "$x" "$y" "$x2" "$y2"
shown=$(windows)
read -r x y < <(at 7.25 "$(awk -v g="$guide" 'BEGIN { print g - 0.75 }')")
xdotool mousemove "$x" "$y" click 3
for _ in $(seq 1 50); do [ "$(windows)" -gt "$shown" ] && break; sleep 0.1; done
[ "$(windows)" -gt "$shown" ] || fail "the right-click menu did not come up"
# Edit stream, Delete, Cut, Copy, Duplicate, Bring forward, Send backward
# (nothing was copied: no Paste), then Align; its second line, Centres.
xdotool key Down Down Down Down Down Down Down Down Right
screenshot menu
xdotool key Down Return
save
screenshot aligned
expect 3 3.9 2.8
expect 4 3.75 "$b4"
# One step: one Ctrl+Z puts both back.
xdotool key ctrl+z
save
screenshot undone
expect 3 1 2.8
expect 4 6.5 "$b4"
echo "a rubber band round two frames and Align are one step"

# Past the page's left edge: text 3 alone, dragged with Alt held (the
# page's edge would hold it otherwise) until it starts 0.9 in left of the
# page. It is drawn whole on the desk, at its inches: its outline, in the
# colour of a selected frame, runs down its left edge and along its top
# edge left of the page. (The desk grows to hold it, so the page is found
# again.)
read -r x y < <(at 4 1)
xdotool mousemove "$x" "$y" click 1
read -r x y < <(at 1.6 3.2)
read -r x2 y2 < <(at -0.3 3.2)
drag "$x" "$y" "$x2" "$y2" alt
save
read -r ax ay < <(place 3)
awk -v x="$ax" -v y="$ay" 'BEGIN { exit !((x + 0.9) ^ 2 < 0.03 ^ 2 && y == 2.8) }' ||
  fail "snippet 3 came to $ax $ay, not near -0.9 2.8"
settle
screenshot past-edge
shot=$taken
height=""
read -r left top width height < <("$pagecheck" locate "$shot" $((X + WIDTH - 20)) $((Y + HEIGHT / 2)) 8.5 11)
[ -n "$height" ] || fail "no page panel on the screen"
read -r edge high < <(at "$ax" 3.55)
read -r _ low < <(at "$ax" 2.85)
read -r _ above < <(at "$ax" 3.6)
[ "$edge" -lt $((left - 10)) ] || fail "the frame's left edge at $edge is not left of the page at $left"
selected=308cc6  # the highlight of the toolkit's own palette
"$pagecheck" colour "$shot" $((edge - 1)) "$high" 3 $((low - high)) $selected $(((low - high) / 2)) ||
  fail "no outline down the frame's left edge, left of the page"
"$pagecheck" colour "$shot" $((edge + 6)) $((above - 1)) $((left - edge - 12)) 3 $selected $(((left - edge - 12) / 2)) ||
  fail "no outline along the frame's top edge, left of the page"
echo "a frame moved past the page's left edge is drawn whole on the desk"

# rendered: the width of the page the preview was last asked to render.
rendered() {
  grep -o "rendering request [0-9]* at [0-9]*x" "$log" | tail -n1 | grep -o "[0-9]*x$" | tr -d x
}

# Nudges: text 4 picked alone, then moved with the arrow keys at Fit page
# (three hundredths right, two tenths up with Shift) and at the next two
# zooms (Ctrl+=): two hundredths right and one down, a tenth right and four
# hundredths up. Inches, whatever the zoom: 0.15 right and 0.23 up in all.
read -r x y < <(at 4 1)
xdotool mousemove "$x" "$y" click 1
read -r x y < <(at 7.25 "$(awk -v b="$b4" 'BEGIN { print b + 0.75 }')")
xdotool mousemove "$x" "$y" click 1
xdotool key Right Right Right shift+Up shift+Up
for zoom in 1 2; do
  before=$(rendered)
  xdotool key ctrl+equal
  for _ in $(seq 1 100); do [ "$(rendered)" -gt "$before" ] && break; sleep 0.1; done
  [ "$(rendered)" -gt "$before" ] || fail "Ctrl+= did not zoom in"
  if [ "$zoom" = 1 ]; then
    xdotool key Right Right Down
  else
    xdotool key shift+Right Up Up Up Up
  fi
done
save
settle
screenshot nudged
expect 4 6.65 "$(awk -v b="$b4" 'BEGIN { print b + 0.23 }')"
echo "the arrow keys move a frame by hundredths and tenths of an inch at three zooms"
