#!/usr/bin/env bash
# Installs what the side-by-side benchmarks run (scripts/bench-peers.sh and
# scripts/bench/startup-peers.sh) and the program's own install step does not: Debian's
# numpy, scipy, scikit-learn and PyTorch for the numeric peers, LabPlot for the start-up rows,
# and the virtual display and session bus those rows start the programs under. Never part of
# the program's install (an operator's machine needs none of them). Idempotent: returns at once
# when everything is there.
set -euo pipefail
PEERS=(python3-numpy python3-scipy python3-sklearn python3-torch labplot xvfb xauth dbus-daemon util-linux)
declare -A installed=()
while read -r p status; do
  [ "$status" = "install ok installed" ] && installed[$p]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PEERS[@]}" 2>/dev/null || true)
missing=()
for p in "${PEERS[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing the benchmarks' peers: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# What the peers import, so that a package that installed but does not load fails here
# and not at the first row.
/usr/bin/python3 -c 'import numpy, scipy, sklearn, torch' || { echo "bench peers: a Python peer does not import" >&2; exit 1; }
command -v labplot2 >/dev/null || { echo "bench peers: labplot2 is missing after the install" >&2; exit 1; }
