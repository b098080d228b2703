#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the test oracles need.
# Idempotent: when everything is present it returns at once.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache mold pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
  libqt5serialport5-dev libqt5sql5-sqlite libqt5svg5-dev
  libqcustomplot-dev
  libeigen3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsqlite3-dev
  libusb-1.0-0-dev libusb-dev
  python3-numpy python3-scipy python3-sklearn
  socat xvfb xauth
)

# Subsystems that need more packages list them one a line in scripts/deps/*.txt.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for list in "$here"/deps/*.txt; do
  [ -f "$list" ] || continue
  while read -r p _; do
    case "$p" in ""|\#*) ;; *) PACKAGES+=("$p") ;; esac
  done < "$list"
done

# One dpkg-query for the whole list (one a package takes half a minute on a busy machine).
declare -A installed=()
while read -r p status; do
  [ "$status" = "install ok installed" ] && installed[$p]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
