#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what the composer needs to build and run when it is missing:
# the compiler and CMake, Qt 6 (widgets, SVG, PDF, multimedia), libjpeg and
# the multimedia plug-ins that play movies. Packages named on the command
# line are checked and installed with them, in one go.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/ensure-packages.sh" g++ cmake make ccache qt6-base-dev qt6-svg-dev qt6-pdf-dev qt6-multimedia-dev libjpeg-dev \
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav "$@"
