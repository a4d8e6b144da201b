#!/usr/bin/env bash
# Installs the Debian packages, builds cardcal and starts it. Without a display it
# shows what the program makes instead: the calendar of this fiscal year and the
# sample card sheet, as PDFs in ./out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build="${BUILD_DIR:-build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): writing the sample pages as PDFs instead of starting cardcal."
  mkdir -p out
  "$build/tools/cardcal-export" calendar out/calendar.pdf
  "$build/tools/cardcal-export" card --sample out/card-sheet.pdf
  realpath out/calendar.pdf out/card-sheet.pdf
  exit 0
fi
exec "$build/src/app/cardcal"
