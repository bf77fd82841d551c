#!/usr/bin/env bash
# Builds tessoran-cli and the latency-injecting FUSE file system in a Release
# tree and runs the share benchmark: preview, apply and cleanup on a library
# of 300 variant folders (2,100 image files), on the local disk and through
# the file system at 0, 0.25 and 1 ms per call.
#
#   bench/share_bench.sh [tessoran_bench_share options]   e.g. --runs 5 --delays 0,500,2000
#
# Environment: TESSORAN_BENCH_BUILD (build tree, default build-bench beside the
# sources), TESSORAN_SHARE_BENCH_WORK (scratch dir, default
# /tmp/tessoran-share-bench; it is wiped first). Needs libfuse3-dev to build
# and fuse3 (fusermount3) and /dev/fuse to run; skips with a message without
# them. Not part of CI.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESSORAN_BENCH_BUILD:-$root/build-bench}"
work="${TESSORAN_SHARE_BENCH_WORK:-/tmp/tessoran-share-bench}"

if ! pkg-config --exists fuse3 2>/dev/null; then
    echo "share benchmark skipped: libfuse3 is not installed (Debian: apt-get install libfuse3-dev fuse3)"
    exit 0
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSORAN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessoran_bench_share

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
     "$(uname -sr), libfuse $(pkg-config --modversion fuse3), $(findmnt -no FSTYPE -T "$(dirname "$work")") at $(dirname "$work")"
exec "$build/bench/tessoran_bench_share" --work "$work" "$@"
