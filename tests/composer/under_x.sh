#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A composer test program run under a real X server and window manager
# (xsession.sh) on the xcb platform, as users run the composer: the
# workspace's suites (frames, picking, snapping, rulers and guides, the
# strip, the page tabs) pass there as they do offscreen.
# Usage: under_x.sh PROGRAM [ARGUMENTS...]
. "$(dirname "$0")/xsession.sh"
export QT_QPA_PLATFORM=xcb
"$@"
