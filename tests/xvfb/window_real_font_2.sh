#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real font in the real window, the characters from "," to "7" (see real_font.bash).
# Usage: window_real_font_2.sh RUNICA DEMO_FOLDER
set -u
RUNICA=$(realpath "$1")
DEMO=$(realpath "$2")
. "$(dirname "$0")/xvfb_common.bash"
. "$(dirname "$0")/real_font.bash"
real_font_run 44 55
