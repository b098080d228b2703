#!/usr/bin/env bash
# Phase: installs what is missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
"$top/scripts/install-deps.sh"
