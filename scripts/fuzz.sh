#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into ./build-fuzz and runs one of them for the given
# number of seconds (default 60), starting from its seed corpus.
#   scripts/fuzz.sh TARGET [SECONDS] [extra libFuzzer options...]
#   scripts/fuzz.sh --list
# Targets: ContainerFuzz CardFileFuzz CardRecordFuzz EmfPlayerFuzz HolidaysFuzz
# PictureFuzz DatesFileFuzz IcsImportFuzz ClipboardFuzz. New inputs go to $BUILD_DIR/corpus/TARGET, findings to
# $BUILD_DIR/TARGET-crash-* (and leak-, timeout-, oom-). Fails on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(ContainerFuzz CardFileFuzz CardRecordFuzz EmfPlayerFuzz HolidaysFuzz PictureFuzz DatesFileFuzz IcsImportFuzz ClipboardFuzz)
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
target="${1:?usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...] (--list names the targets)}"
seconds="${2:-60}"
shift $(($# < 2 ? $# : 2))
case " ${targets[*]} " in
  *" $target "*) ;;
  *) echo "unknown fuzz target $target; one of: ${targets[*]}" >&2; exit 2 ;;
esac
build_dir="${BUILD_DIR:-build-fuzz}"
launcher=()
if [ "${CARDCAL_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_COMPILER=clang++ -DCARDCAL_BUILD_FUZZ=ON -DCARDCAL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target "$target" -j "${FUZZ_JOBS:-2}"

if [ "$target" = ContainerFuzz ]; then
  seeds=tests/fixtures/data/corpus
else
  seeds="tests/fixtures/fuzz/$target"
fi
corpus="$build_dir/corpus/$target"
mkdir -p "$corpus"
# Holidays.txt is read whole and matched rule against rule: long inputs only test
# patience. The drawing targets keep an offscreen application whose fonts and
# caches live as long as the process, so leaks are looked for in the container
# target only.
max_len=()
[ "$target" = HolidaysFuzz ] && max_len=(-max_len=4096)
leaks=0
[ "$target" = ContainerFuzz ] && leaks=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=$leaks:halt_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export QT_QPA_PLATFORM=offscreen
exec "$build_dir/tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=60 \
  -print_final_stats=1 "${max_len[@]}" -artifact_prefix="$build_dir/$target-" "$@" "$corpus" "$seeds"
