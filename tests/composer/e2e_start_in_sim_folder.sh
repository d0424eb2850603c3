#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The composer started as the README shows, in the tour's folder with the
# tour's name: (cd examples && scripts/run-composer.sh tour.sim). The start
# script must leave the program in that folder, where the sim's file names
# resolve, and the composer must take the sim's folder as its working
# folder although its settings name another one: that is the folder it
# keeps when it ends. The start script's build steps are stood in for, so
# the test runs the program of this build tree.
# Usage: e2e_start_in_sim_folder.sh PROGRAM EXAMPLES RUN_COMPOSER_SCRIPT
program=$1 examples=$2 script=$3
. "$(dirname "$0")/xsession.sh"

mkdir -p "$work/tree/scripts" "$work/tree/build/bin" "$work/elsewhere"
cp "$script" "$work/tree/scripts/run-composer.sh"
for step in composer-packages.sh build.sh; do
  printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/$step"
  chmod +x "$work/tree/scripts/$step"
done
ln -s "$program" "$work/tree/build/bin/kordoc"
cp -r "$examples" "$work/pub"
settings "$work/elsewhere"

(cd "$work/pub" && exec "$work/tree/scripts/run-composer.sh" tour.sim) >"$work/composer.log" 2>&1 &
pid=$!
pids+=($pid)
workspace=$(wait_window "Korvel Composer: tour.sim")
ran_in=$(readlink "/proc/$pid/cwd")
[ "$ran_in" = "$work/pub" ] || { echo "the composer runs in $ran_in, not in the sim's folder"; exit 1; }
sleep 1
# Opened untouched, it closes without a question and writes its settings.
wmctrl -i -c "$workspace"
for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
  echo "the composer did not end"
  exit 1
fi
kept=$(sed -n 's/^initdir=//p' "$XDG_CONFIG_HOME/Vantrel Software/Korvel Composer.conf")
[ "$kept" = "$work/pub" ] || { echo "the working folder was $kept, not the sim's folder"; cat "$work/composer.log"; exit 1; }
echo "the composer ran in the tour's folder and worked there"
