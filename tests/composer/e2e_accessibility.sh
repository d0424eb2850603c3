#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The composer as a screen reader user meets it, under a real X server, a
# private D-Bus session and its accessibility bus (AT-SPI): a sim of three
# pages opened, its page tabs listed with their captions and the shown one
# selected, the third picked through the accessibility interface and shown;
# then a new snippet placed at 0 by typing 0 into X. A screenshot shows the
# picked page.
# Usage: e2e_accessibility.sh PROGRAM SCREENSHOT
program=$1 screenshot=$2
here=$(cd "$(dirname "$0")" && pwd)
# A D-Bus session of the test's own, which starts the accessibility bus
# when the program asks for it.
if [ -z "${KORVEL_E2E_DBUS:-}" ]; then
  KORVEL_E2E_DBUS=1 exec dbus-run-session -- "$0" "$@"
fi
. "$here/xsession.sh"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
reader() { /usr/bin/python3 "$here/atspi_reader.py" "Korvel Composer" "$@"; }

mkdir -p "$work/pub"
cd "$work/pub"
printf 'A story\r\n' >story.txt
cat >three.sim <<'EOF'
snippet(1,0,[0,0,3,2],[1,0,0,1,1,8],"story.txt")
apage([paper(0,0,8.5,11)],[1])
apage([paper(0,0,5,4)],[1])
apage([paper(0,0,11,8.5)],[1])
EOF
settings "$work/pub"
"$program" three.sim >"$work/composer.log" 2>&1 &
pids+=($!)
workspace=$(wait_window "Korvel Composer: three.sim")
sleep 1

expect_pages() {
  local got
  got=$(reader pages)
  if [ "$got" != "$1" ]; then
    printf 'the page tabs read:\n%s\nnot:\n%s\n' "$got" "$1"
    cat "$work/composer.log"
    exit 1
  fi
}
expect_pages '* Page: 1 (8.50" x 11.00")
  Page: 2 (5.00" x 4.00")
  Page: 3 (11.00" x 8.50")'
echo "three page tabs listed with their captions"

reader pick 3
sleep 0.5
expect_pages '  Page: 1 (8.50" x 11.00")
  Page: 2 (5.00" x 4.00")
* Page: 3 (11.00" x 8.50")'
echo "page 3 picked through the accessibility interface"

# A new snippet on the page shown (Alt+S), then 0 typed into X (Alt+X) and
# applied with Enter: it stands at the page's left edge.
xdotool windowactivate --sync "$workspace" 2>/dev/null || true
xdotool key --window "$workspace" alt+s
sleep 0.5
xdotool key --window "$workspace" alt+x ctrl+a
xdotool type --window "$workspace" 0
xdotool key --window "$workspace" Return
sleep 0.5
x=$(reader text X:)
[ "$x" = "0.00" ] || { echo "X reads $x after 0 was typed"; cat "$work/composer.log"; exit 1; }
echo "0 typed in X places the snippet at 0"
shot "$screenshot"
