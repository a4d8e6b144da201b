#!/usr/bin/env bash
# Configures and builds cardcal into ./build (or $BUILD_DIR). Compiles through
# ccache when it is installed, unless CARDCAL_CCACHE=0.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
launcher=()
if [ "${CARDCAL_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  "${launcher[@]}" "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
