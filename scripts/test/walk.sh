#!/usr/bin/env bash
# Phase: the end-to-end walk of the window under a virtual display (scripts/walk.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export QT_QPA_PLATFORM=offscreen
TARVEX_BUILD_DIR="$build" "$top/scripts/walk.sh"
