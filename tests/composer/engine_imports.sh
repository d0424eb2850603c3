#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The composer imports exactly the engine functions it needs, and none of
# the others the library offers.
set -eu
program=$1
expected="initializesim loadsimfile producepdf pushsim savesimfile setcallbacks stepthroughsim stepthroughsimextras"
all="$expected geterrorcount smoothenstring terminatesim"
imported=$(nm -D --undefined-only "$program" | awk '{print $NF}' | sed 's/@.*//' |
  grep -xE "$(echo "$all" | tr ' ' '|')" | sort | tr '\n' ' ' | sed 's/ $//')
if [ "$imported" != "$expected" ]; then
  echo "imports:  $imported"
  echo "expected: $expected"
  exit 1
fi
echo "imports exactly: $imported"
