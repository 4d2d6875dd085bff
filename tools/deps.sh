#!/usr/bin/env bash
# Installs the Debian packages a fresh machine lacks for building, testing and running Mirovan.
set -euo pipefail
pkgs=(qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev libicu-dev zlib1g-dev
      libxlsxwriter-dev libsodium-dev libxcb1-dev cmake ninja-build g++ pkg-config fonts-liberation xvfb poppler-utils
      qt6-translations-l10n openbox xdotool x11-utils unzip)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y -qq "${missing[@]}" || { $SUDO apt-get update -qq; $SUDO apt-get install -y -qq "${missing[@]}"; }
fi
