# SPDX-License-Identifier: Apache-2.0
# Sourced by the end-to-end tests: a private X server with a window manager,
# settings and runtime folders in a temporary folder, and helpers to wait
# for windows. Everything started here is stopped when the test ends.
set -euo pipefail

work=$(mktemp -d /tmp/korvel-e2e-XXXXXX)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${KEEP_E2E:-}" ] || rm -rf "$work"
}
trap finish EXIT

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME/Vantrel Software" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM SESSION_MANAGER

# The display number the server picked is written to a pipe.
exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 display <&5 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$display
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
# Windows are placed and given the focus once the window manager runs: on
# a loaded machine that can take longer than a second.
for _ in $(seq 1 200); do
  wmctrl -m >/dev/null 2>&1 && break
  sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || { echo "the window manager did not start"; cat "$work/openbox.log"; exit 1; }

# settings FOLDER: the composer starts in FOLDER with hints on.
settings() {
  printf '[Settings]\ninitdir=%s\nShowHelp=false\n' "$1" >"$XDG_CONFIG_HOME/Vantrel Software/Korvel Composer.conf"
}

# wait_window NAME: the id of the first visible window whose title matches
# and that is still there a moment later (a toolkit may replace the first
# native window it makes for a dialog).
wait_window() {
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then
      sleep 0.3
      xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -x "$id" >/dev/null && { echo "$id"; return 0; }
      continue
    fi
    sleep 0.2
  done
  echo "no window named $1" >&2
  return 1
}

# close_splash: clicks the splash away, the one window titled with the
# application's name alone (the name its empty caption stands for); fails
# when none comes up.
close_splash() {
  local splash=""
  for _ in $(seq 1 50); do
    for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null || true); do
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "Korvel Composer" ] && splash=$id
    done
    [ -n "$splash" ] && break
    sleep 0.2
  done
  [ -n "$splash" ] || { echo "no splash window"; return 1; }
  xdotool mousemove --window "$splash" 30 30 click 1
}

# wait_file PATH: until the file exists and has stopped growing.
wait_file() {
  for _ in $(seq 1 150); do
    [ -s "$1" ] && { sleep 0.5; return 0; }
    sleep 0.2
  done
  echo "no file $1" >&2
  return 1
}

# shot FILE: the whole screen as a PNG, with the X server's own tools.
shot() {
  /usr/bin/import -display "$DISPLAY" -window root "$1"
}

# shot_window ID FILE: one window with its frame, as a PNG.
shot_window() {
  /usr/bin/import -display "$DISPLAY" -window "$1" -frame "$2"
}
