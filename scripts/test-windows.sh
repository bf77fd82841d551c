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
log="$BUILD/Testing/wine-tests.log"
mkdir -p "$BUILD/Testing"

start=$(date +%s)
status=0
ctest --test-dir "$BUILD" --output-on-failure -j2 --output-log "$log" || status=$?
seconds=$(($(date +%s) - start))

# The reasons of the programs skipped whole, then the counts.
echo
echo "Skipped on Windows:"
grep -a -E '^SKIP   : [A-Za-z]+::initTestCase\(\)' "$log" | sed 's/^SKIP   : [A-Za-z]*::initTestCase() /  /' | sort -u || true
grep -a -E '^Totals: ' "$log" | awk -v seconds="$seconds" '
    { passed += $2; failed += $4; skipped += $6; programs += 1 }
    END {
        printf "Windows test programs under Wine: %d in %d s\n", programs, seconds
        printf "Windows test cases: %d passed, %d failed, %d skipped\n", passed, failed, skipped
    }'
exit "$status"
