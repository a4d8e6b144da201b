#!/usr/bin/env bash
# Installs the Debian packages, builds cardcal and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
program="${BUILD_DIR:-build}/src/app/cardcal"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting cardcal on a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$program"
fi
exec "$program"
