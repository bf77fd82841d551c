#!/usr/bin/env bash
# Organize measured side by side with Preview, and on flat folders of growing
# size.
#
#   bench/organize_bench.sh [RUNS] [FOLDERS]     default: 7 runs, 10000 folders of 10 files
#
# 1. On the generated library (every material already in a folder of its own,
#    so Organize finds nothing to move), `organize` and `preview` run
#    interleaved; prints their medians and organize/preview.
# 2. A flat root of N materials, four maps each (Rock00001_BaseColor.png …),
#    organized for real for N = 1,000, 2,000, 5,000 and 10,000: prints the
#    median seconds and the time per material, which stays flat when the
#    work is linear in the folder's size.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESSORAN_BENCH_BUILD:-$root/build-bench}"
work="${TESSORAN_BENCH_WORK:-/tmp/tessoran-organize-bench}"
runs="${1:-7}"
folders="${2:-10000}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSORAN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tessoran_bench tessoran-cli >/dev/null
cli="$build/cli/tessoran-cli"
rm -rf "$work"
mkdir -p "$work/home"
export HOME="$work/home"
"$build/bench/tessoran_bench" generate "$work/lib" "$folders" 10 2026 >/dev/null

timed() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 </dev/null || true
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f\n", b - a}'
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

if "$cli" organize "$work/lib" | grep -q "Nothing to organize"; then :; else
    echo "note: Organize finds something to move in the generated library" >&2
fi
p="" o=""
for ((i = 0; i < runs; i++)); do
    p+="$(timed "$cli" preview "$work/lib" --category Bench) "
    o+="$(timed "$cli" organize "$work/lib") "
done
pm=$(echo "$p" | tr ' ' '\n' | grep . | median)
om=$(echo "$o" | tr ' ' '\n' | grep . | median)
printf '%d folders: preview %.3f s   organize %.3f s   organize/preview %.3f\n' "$folders" "$pm" "$om" \
    "$(awk -v a="$om" -v b="$pm" 'BEGIN {print a / b}')"

# Flat roots, organized for real.
make_flat() {
    local dir=$1 n=$2
    mkdir -p "$dir"
    (cd "$dir" && for ((m = 1; m <= n; m++)); do
        printf -v name 'Rock%05d' "$m"
        : >"${name}_BaseColor.png"; : >"${name}_Normal.png"; : >"${name}_Roughness.png"; : >"${name}_AO.png"
    done)
}
for n in 1000 2000 5000 10000; do
    t=""
    for ((i = 0; i < (runs + 1) / 2; i++)); do
        rm -rf "$work/flat" "$work/home/.pellucar_tessoran"
        make_flat "$work/flat" "$n"
        t+="$(timed "$cli" organize "$work/flat" --detection extended --yes) "
    done
    m=$(echo "$t" | tr ' ' '\n' | grep . | median)
    printf 'flat %5d materials: organize %.3f s   %.1f us per material\n' "$n" "$m" \
        "$(awk -v a="$m" -v n="$n" 'BEGIN {print a / n * 1e6}')"
done
rm -rf "$work"
