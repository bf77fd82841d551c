#!/usr/bin/env bash
# Builds the benchmarks in a Release tree and runs them all in one go:
# the floor, tessoran-cli preview/apply and the main window's Preview/Apply on
# freshly generated libraries of 1,000, 10,000 and 100,000 files, the log box's
# memory, and start-up against a bare Qt window.
#
#   bench/run.sh [tessoran_bench options]     e.g. --runs 7 --sizes 1000,100000
#
# Environment: TESSORAN_BENCH_BUILD (build tree, default build-bench beside the
# sources), TESSORAN_BENCH_WORK (scratch dir for the libraries, default
# /tmp/tessoran-bench; it is wiped first). Needs about 1 GiB of free disk
# and the packages scripts/common.sh lists.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESSORAN_BENCH_BUILD:-$root/build-bench}"
work="${TESSORAN_BENCH_WORK:-/tmp/tessoran-bench}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSORAN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessoran_bench

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
     "$(free -g | awk '/Mem:/ {print $2}') GiB, $(uname -sr), $(findmnt -no FSTYPE -T "$(dirname "$work")") at $(dirname "$work")"
exec "$build/bench/tessoran_bench" --work "$work" "$@"
