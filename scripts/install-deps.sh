#!/usr/bin/env bash
# Installs the Debian packages cardcal needs to build, test and run.
# Idempotent; run as root (or through sudo) on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-translations-l10n
  qt6-qpa-plugins
  libgl1-mesa-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont fonts-liberation2 fontconfig
  xvfb xauth imagemagick
  python3 emf2svg poppler-utils qpdf xdotool clang libclang-rt-14-dev
  librsvg2-bin groff-base desktop-file-utils libxml2-utils shared-mime-info dpkg-dev
  libqrencode-dev libpng-dev libharfbuzz-dev libfontconfig-dev zbar-tools
  fonts-dejavu-core
  libical-dev python3-icalendar python3-dateutil python3-vobject
  # The other EMF readers exports are compared with (LibreOffice, Inkscape).
  libreoffice-draw inkscape
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi
