#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Kelvane needs.
# Safe to run again: apt skips what is already there. Needs root (or sudo).
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build pkg-config g++ make lld
  juce-modules-source libpqxx-dev libpq-dev libboost-log-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxcursor-dev libxinerama-dev libxrandr-dev libxext-dev libxrender-dev libx11-dev
  libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libssl-dev
  # run
  fonts-dejavu-core fontconfig-config postgresql-15 openssl curl xdg-utils ca-certificates
  # printing: pages rendered to PDF, then sent to the printer queue
  weasyprint cups-client
  # tests: a display, screenshots and window input
  xvfb xauth imagemagick x11-apps xdotool python3 poppler-utils
  # tests and runs by hand under a light window manager
  openbox
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
