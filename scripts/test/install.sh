#!/usr/bin/env bash
# Phase: installs what is missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
"$top/scripts/install-deps.sh"

# The public JCAMP-DX reader the export tests compare the program's files with, pinned, into
# the build folder (tests only: the program depends on nothing from npm).
# Debian's nodejs comes without npm, which its own package brings; a nodejs of another origin
# that has npm conflicts with that package.
if ! command -v npm >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends npm
fi
jcampconverter_version=12.5.3
npm_dir="$build/npm"
installed_version="$(node -p "require('$npm_dir/node_modules/jcampconverter/package.json').version" 2>/dev/null || true)"
if [ "$installed_version" != "$jcampconverter_version" ]; then
  echo "Installing jcampconverter $jcampconverter_version into $npm_dir"
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-save --no-audit --no-fund --loglevel=error \
    "jcampconverter@$jcampconverter_version"
fi
