#!/usr/bin/env bash
# Builds the benchmarks in Release mode into ./build-bench and prints every figure
# as a ratio against its baseline measured in the same run, with its target.
# The figures only report: the script fails only when a benchmark cannot run.
#   BENCH_REPETITIONS  repetitions of each measurement (default 9)
#   BENCH_JOBS         parallel build jobs (default 2)
#
#   bash scripts/bench.sh --processes [--install-peers]
# times cardcal-export as whole processes instead (bench/processes.py), beside gLabels'
# batch tool and pcal + ps2pdf where they are installed; --install-peers first installs
# them and hyperfine from Debian. CARDCAL_EXPORT names another build of the tool to time;
# the floor every drawing job stands on (bench/ProcessFloor.cpp) is timed beside it.
#
#   bash scripts/bench.sh --merge
# merges generated tables of 500, 1,000 and 5,000 rows into the member card, each a
# cardcal-export process (bench/merge.py): time, cards a second, peak memory and bytes
# a sheet, beside gLabels' batch tool merging the same 1,000 rows when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-bench
repetitions="${BENCH_REPETITIONS:-9}"

if [ "${1:-}" = --merge ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCARDCAL_BUILD_BENCH=ON -DCARDCAL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build_dir" -j "${BENCH_JOBS:-2}" --target cardcal-export
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
  python3 bench/merge.py "${CARDCAL_EXPORT:-$build_dir/tools/cardcal-export}" "$work" 3
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

if [ "${1:-}" = --processes ]; then
  if [ "${2:-}" = --install-peers ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update
    $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
      hyperfine glabels pcal ghostscript
  fi
  command -v hyperfine >/dev/null || { echo "hyperfine is missing: add --install-peers" >&2; exit 1; }
  tool="${CARDCAL_EXPORT:-}"
  targets=(cardcal_bench_floor_process)
  [ -n "$tool" ] || targets+=(cardcal-export)
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCARDCAL_BUILD_BENCH=ON -DCARDCAL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build_dir" -j "${BENCH_JOBS:-2}" --target "${targets[@]}"
  tool="${tool:-$build_dir/tools/cardcal-export}"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
  python3 bench/processes.py "$tool" "$work" "$((repetitions * 2))" \
    "$build_dir/bench/cardcal_bench_floor_process"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCARDCAL_BUILD_BENCH=ON -DCARDCAL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" -j "${BENCH_JOBS:-2}" \
  --target cardcal_bench cardcal_bench_app_process cardcal_bench_empty_process

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
bench="$build_dir/bench"

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
echo "Running the benchmarks ($repetitions repetitions each)..." >&2
# Repetitions in random order, so a change of the machine's load falls on a figure
# and its baseline alike. Qt's warnings go to a log that is shown on failure.
if ! "$bench/cardcal_bench" --benchmark_repetitions="$repetitions" \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
  --benchmark_format=json >"$results/times.json" 2>"$results/stderr.log"; then
  cat "$results/stderr.log" >&2
  exit 1
fi
# Each start is a new process; the program and the empty window take turns.
for _ in $(seq "$repetitions"); do
  "$bench/cardcal_bench_app_process" >>"$results/app-process.txt" 2>>"$results/stderr.log"
  "$bench/cardcal_bench_empty_process" >>"$results/empty-process.txt" 2>>"$results/stderr.log"
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

python3 bench/report.py "$results" "$load_before" "$load_after" "$(nproc)"
