#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each one for
# a set time, starting from its corpus under fuzz/corpus/<target>/.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]      default: 60 s, all targets
#   FUZZ_MERGE=1 scripts/fuzz.sh ...   afterwards adds the inputs that reach new
#                                      code to fuzz/corpus (kept small: -merge=1)
# A crash or a failed check stops the script; the input is saved under
# build-fuzz/artifacts/<target>/ and should be added to the corpus once fixed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${FUZZ_BUILD:-$ROOT/build-fuzz}"
SECONDS_PER_TARGET="${1:-60}"
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(map_type map_rules group_base path form_fields state)

PACKAGES=(clang libclang-rt-14-dev cmake ninja-build qt6-base-dev)
missing=()
for pkg in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "Fuzzing needs these Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
fi

if [ ! -f "$BUILD/build.ninja" ]; then
    CXX=clang++ cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" --target $(printf 'fuzz_%s ' "${TARGETS[@]}")

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for target in "${TARGETS[@]}"; do
    seeds="$ROOT/fuzz/corpus/$target"
    work="$BUILD/corpus/$target"
    artifacts="$BUILD/artifacts/$target"
    mkdir -p "$work" "$artifacts"
    echo "== fuzz_$target for ${SECONDS_PER_TARGET}s"
    "$BUILD/fuzz_$target" -max_total_time="$SECONDS_PER_TARGET" -max_len=1024 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 "$work" "$seeds" 2>&1 |
        grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==|SUMMARY|.*check failed|INFO: -max_total_time)' || true
    if [ -n "$(ls -A "$artifacts")" ]; then
        echo "fuzz_$target found a failing input: $(ls "$artifacts")" >&2
        exit 1
    fi
    if [ "${FUZZ_MERGE:-0}" = 1 ]; then
        "$BUILD/fuzz_$target" -merge=1 -max_len=1024 "$seeds" "$work" 2>&1 | grep -E 'MERGE-OUTER: [0-9]+ new files' || true
    fi
done
echo "No failures found."
