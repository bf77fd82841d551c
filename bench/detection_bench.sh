#!/usr/bin/env bash
# The rename pass with extended map detection against standard detection, side
# by side: tessoran-cli preview and apply on one generated library (10,000
# folders of 10 files by default), the two modes interleaved run by run so
# that a busy machine slows both alike. Prints the medians and their ratio.
#
#   bench/detection_bench.sh [RUNS] [FOLDERS]      default: 7 runs, 10000 folders of 10 files
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESSORAN_BENCH_BUILD:-$root/build-bench}"
work="${TESSORAN_BENCH_WORK:-/tmp/tessoran-detection-bench}"
runs="${1:-7}"
folders="${2:-10000}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSORAN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessoran_bench tessoran-cli >/dev/null
cli="$build/cli/tessoran-cli"
rm -rf "$work"
mkdir -p "$work"
"$build/bench/tessoran_bench" generate "$work/lib" "$folders" 10 2026 >/dev/null

# Seconds of one run, output discarded.
timed() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f\n", b - a}'
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

declare -A times
for command in preview apply; do
    for ((i = 0; i < runs; i++)); do
        for mode in standard extended; do
            if [ "$command" = apply ]; then
                rm -rf "$work/run" && cp -a "$work/lib" "$work/run"
                args=(apply "$work/run" --category Bench --yes --detection "$mode")
            else
                args=(preview "$work/lib" --category Bench --detection "$mode")
            fi
            times[$command/$mode]+="$(timed "$cli" "${args[@]}") "
        done
    done
    s=$(echo "${times[$command/standard]}" | tr ' ' '\n' | grep . | median)
    e=$(echo "${times[$command/extended]}" | tr ' ' '\n' | grep . | median)
    printf '%-8s standard %.3f s   extended %.3f s   extended/standard %.3f\n' "$command" "$s" "$e" \
        "$(awk -v a="$e" -v b="$s" 'BEGIN {print a / b}')"
done
rm -rf "$work"
