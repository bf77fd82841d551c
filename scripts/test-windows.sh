#!/usr/bin/env bash
# Runs the Windows build's whole test suite under Wine (each test through
# scripts/wine-run.sh, in a Wine prefix of its own) and counts what ran.
#   scripts/test-windows.sh [BUILD]     default: build-windows/build
# Fails when a test fails. The closing lines count the test programs and the
# test cases (Qt Test's rows) that passed, failed and were skipped; a program
# skipped whole rests on behaviour only Linux has, and says why in its output.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build-windows/build}"
junit="$BUILD/Testing/wine-tests.xml"
mkdir -p "$BUILD/Testing"

start=$(date +%s)
status=0
ctest --test-dir "$BUILD" --output-on-failure -j2 --output-junit "$junit" \
    --test-output-size-passed 4000000 --test-output-size-failed 4000000 || status=$?
seconds=$(($(date +%s) - start))

# The reasons of the programs skipped whole, then the counts.
echo
echo "Skipped on Windows:"
# (The JUnit file holds every test's whole output.)
grep -a -o -E 'SKIP   : SkippedHere::initTestCase\(\) [^&]*' "$junit" | sed 's/^SKIP   : SkippedHere::initTestCase() /  /' |
    sort -u || true
grep -a -o -E 'Totals: [0-9]+ passed, [0-9]+ failed, [0-9]+ skipped' "$junit" | awk -v seconds="$seconds" '
    { passed += $2; failed += $4; skipped += $6; programs += 1 }
    END {
        printf "Windows test programs under Wine: %d in %d s\n", programs, seconds
        printf "Windows test cases: %d passed, %d failed, %d skipped\n", passed, failed, skipped
    }'
exit "$status"
