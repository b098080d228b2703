#!/usr/bin/env bash
# Phase: builds the libFuzzer harnesses of tests/fuzz (scripts/fuzz.sh, clang).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
TARVEX_FUZZ_BUILD_ONLY=1 "$top/scripts/fuzz.sh"
