#!/usr/bin/env bash
# Installs the Debian packages, builds everything and runs every test.
#   scripts/test.sh             into ./build (or $BUILD_DIR)
#   scripts/test.sh --sanitize  with AddressSanitizer and UndefinedBehaviorSanitizer
#                               into ./build-sanitize; the first finding stops the
#                               test program, which fails
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  export BUILD_DIR="${BUILD_DIR:-build-sanitize}"
  # Set before the build too: it runs the test programs to list their tests. Qt
  # and fontconfig keep caches until exit, so leaks are not looked for.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=0:abort_on_error=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
  bash scripts/build.sh -DCARDCAL_SANITIZE=ON
elif [ $# -gt 0 ]; then
  echo "usage: scripts/test.sh [--sanitize]" >&2
  exit 2
else
  # The benchmarks are compiled with the tests, so that they keep up with the code.
  bash scripts/build.sh -DCARDCAL_BUILD_BENCH=ON
fi
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
