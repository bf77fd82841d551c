#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (gcc)
# in their own build folder and runs the whole test suite under them.
#   scripts/sanitize.sh            build into build-asan (or $TESSORAN_ASAN_BUILD) and run ctest
set -euo pipefail
export TESSORAN_BUILD="${TESSORAN_ASAN_BUILD:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-asan}"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tessoran_install_missing

SANITIZE="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$TESSORAN_BUILD/build.ninja" ]; then
    cmake -S "$TESSORAN_ROOT" -B "$TESSORAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
        -DCMAKE_CXX_FLAGS="$SANITIZE" \
        -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE" \
        -DCMAKE_SHARED_LINKER_FLAGS="$SANITIZE"
fi

# Only what the tests need: every test program (a test is named after its
# target) and the programs they start. The package check is left to the
# ordinary build.
declare -A is_target=()
while read -r name; do
    is_target[$name]=1
done < <(ninja -C "$TESSORAN_BUILD" -t targets all | sed -n 's/^\([A-Za-z0-9_.+-]*\): phony$/\1/p')
tests=()
while read -r name; do
    if [ -n "${is_target[$name]:-}" ]; then tests+=("$name"); fi
done < <(ctest --test-dir "$TESSORAN_BUILD" -N | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build "$TESSORAN_BUILD" --target tessoran tessoran-cli "${tests[@]}"

# Leaks inside the system's own libraries (fonts, GL, D-Bus, plugin
# loading) are theirs; everything else fails the run.
cat > "$TESSORAN_BUILD/lsan.supp" <<'SUPP'
leak:libfontconfig
leak:libdbus
leak:libglib
leak:libEGL
leak:libGLX
leak:libxkbcommon
leak:QLibraryPrivate::load_sys
leak:QFactoryLoader
SUPP
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$TESSORAN_BUILD/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$TESSORAN_BUILD" --output-on-failure -j2 -E '^package_deb$'
