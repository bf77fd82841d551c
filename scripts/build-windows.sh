#!/usr/bin/env bash
# Cross-builds Tessoran for 64-bit Windows with Debian's MinGW-w64 compilers
# against the static Qt in ../shared/windows/, and optionally runs the whole
# test suite under Wine.
#   scripts/build-windows.sh           build tessoran.exe, tessoran-cli.exe and the tests
#   scripts/build-windows.sh --test    ... then run every test under Wine
#   scripts/build-windows.sh --release ... then make the portable .zip and the installer
#
# The build goes to build-windows/ (or $TESSORAN_WINDOWS_BUILD): the unpacked
# Qt in qt-6.4.2-mingw-w64-static/, the build in build/. The folder with the
# Qt archive is found beside the repository, as ../shared/windows/ (a clone
# at P has it at P/../shared/windows), or where $TESSORAN_WINDOWS_SHARED says.
# Compiler warnings are errors here: the Windows code compiles with the Linux
# build's flags and without a warning.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TESSORAN_WINDOWS_BUILD:-$ROOT/build-windows}"
SHARED="${TESSORAN_WINDOWS_SHARED:-$ROOT/../shared/windows}"
QT_ARCHIVE="$SHARED/qt-6.4.2-mingw-w64-static.tar.xz"
QT="$BUILD/qt-6.4.2-mingw-w64-static"

test=0
release=0
for arg in "$@"; do
    case "$arg" in
    --test) test=1 ;;
    --release) release=1 ;;
    *)
        echo "Usage: scripts/build-windows.sh [--test] [--release]" >&2
        exit 2
        ;;
    esac
done

# Debian 12 packages: the compilers, Wine to run the tests, NSIS for the
# installer, zip for the portable archive, an X server to see the window
# under Wine, and what the Linux build needs (Debian's Qt supplies the host
# tools moc and rcc).
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine nsis zip xz-utils xvfb xauth x11-utils
          xdotool cmake ninja-build ccache qt6-base-dev qt6-base-dev-tools)
missing=()
for pkg in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "The Windows build needs these Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
fi

if [ ! -f "$QT_ARCHIVE" ]; then
    echo "No Qt for Windows at $QT_ARCHIVE (set TESSORAN_WINDOWS_SHARED to the folder that holds it)" >&2
    exit 1
fi
# Unpacked once; again when the archive is newer than the unpacked tree.
if [ ! -f "$QT/.unpacked" ] || [ "$QT_ARCHIVE" -nt "$QT/.unpacked" ]; then
    echo "Unpacking $(basename "$QT_ARCHIVE")"
    rm -rf "$QT"
    mkdir -p "$BUILD"
    tar -xJf "$QT_ARCHIVE" -C "$BUILD"
    touch "$QT/.unpacked"
fi

if [ ! -f "$BUILD/build/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$QT/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$SHARED/mingw-w64-x86_64-posix.cmake" \
        -DCMAKE_EXE_LINKER_FLAGS=-static \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$ROOT/scripts/wine-run.sh" \
        -DTESSORAN_WERROR=ON
fi
cmake --build "$BUILD/build"

if [ "$test" = 1 ]; then
    "$ROOT/scripts/test-windows.sh" "$BUILD/build"
fi
if [ "$release" = 1 ]; then
    "$ROOT/packaging/windows/make-release.sh" "$BUILD/build"
fi
