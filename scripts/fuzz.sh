#!/usr/bin/env bash
# Builds the card-file container fuzzer with clang and runs it for the given
# number of seconds (default 60). Not part of the normal tests.
#   scripts/fuzz.sh [seconds] [extra libFuzzer options...]
# New inputs go to $BUILD_DIR/corpus, crashes to $BUILD_DIR/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
build_dir="${BUILD_DIR:-build-fuzz}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCARDCAL_BUILD_FUZZ=ON -DCARDCAL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target ContainerFuzz -j 2
mkdir -p "$build_dir/corpus"
exec "$build_dir/tests/fuzz/ContainerFuzz" -max_total_time="$seconds" -rss_limit_mb=2048 \
  -artifact_prefix="$build_dir/" "$@" "$build_dir/corpus" tests/fixtures/data/corpus
