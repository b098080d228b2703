#!/usr/bin/env bash
# Phase: builds the program, the test programs and the walk into build/ (or $TARVEX_BUILD_DIR).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
"$top/scripts/build.sh" "${lean[@]}" "${shares[@]}"
