#!/usr/bin/env bash
# Makes the Windows release from a Windows build (scripts/build-windows.sh)
# and checks it under Wine:
#   tessoran-VERSION-windows-x64.zip         the portable program: both .exe files, the icon, README, licences
#   tessoran-VERSION-windows-x64-setup.exe   the installer (NSIS): per user, Start-menu entry, uninstaller
#   tessoran-VERSION-windows-x64-relink.zip  Qt is linked statically (LGPL v3): our object files and
#                                            libraries and the exact link lines, to relink against another Qt
# into BUILD/release/. The check installs the installer silently into a fresh
# Wine prefix, runs the installed tessoran-cli.exe, starts the installed
# tessoran.exe under Xvfb until its window shows, and uninstalls it again.
#   packaging/windows/make-release.sh BUILD
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$(cd "${1:?usage: make-release.sh BUILD}" && pwd)"
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
OUT="$BUILD/release"
NAME="tessoran-$VERSION-windows-x64"
STAGE="$OUT/stage/Tessoran-$VERSION"
rm -rf "$OUT"
mkdir -p "$STAGE/licenses"

# --- the files -------------------------------------------------------------
for program in tessoran tessoran-cli; do
    x86_64-w64-mingw32-strip -o "$STAGE/$program.exe" "$BUILD/$program.exe"
done
cp "$ROOT/resources/logo.ico" "$ROOT/resources/logo.png" "$STAGE/"
cp "$ROOT/packaging/windows/README.txt" "$STAGE/README.txt"
cp "$ROOT/packaging/windows/LICENSES.txt" "$STAGE/LICENSES.txt"
cp /usr/share/common-licenses/LGPL-3 "$STAGE/licenses/Qt-LGPL-3.0.txt"
cp /usr/share/common-licenses/GPL-3 "$STAGE/licenses/GPL-3.0.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$STAGE/licenses/MinGW-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$STAGE/licenses/GCC-runtime.txt"
cp "${TESSORAN_WINDOWS_SHARED:-$ROOT/../shared/windows}/build-qt-mingw.sh" "$STAGE/licenses/"
# Text files read on Windows: CR LF line ends.
for text in "$STAGE"/*.txt "$STAGE"/licenses/*.txt; do
    sed -i 's/\r\?$/\r/' "$text"
done

(cd "$OUT/stage" && zip -q -r -X "$OUT/$NAME.zip" "Tessoran-$VERSION")

# --- the relink kit: every input of the two link lines from the build tree ---
KIT="$OUT/stage/relink"
mkdir -p "$KIT"
QT_PREFIX=$(sed -n 's/^Qt6_DIR:PATH=\(.*\)\/lib\/cmake\/Qt6$/\1/p' "$BUILD/CMakeCache.txt")
{
    echo "Relinking Tessoran $VERSION for Windows against another build of Qt 6.4 (static, MinGW-w64)"
    echo
    echo "These are the two link lines of the released programs, run in this folder. QT stands for the"
    echo "Qt you built (see licenses/build-qt-mingw.sh of the release for how ours was built);"
    echo "everything else is here: our object files and static libraries, as the build made them."
    echo
} > "$KIT/RELINK.txt"
for program in tessoran tessoran-cli; do
    line=$(ninja -C "$BUILD" -t commands "$program.exe" | tail -n 1)
    line=${line#*&& }
    for word in $line; do
        case "$word" in
        "$BUILD"/*) ;;
        *.obj | *.a) [ -f "$BUILD/$word" ] || continue ;;
        *) continue ;;
        esac
        file=${word#"$BUILD"/}
        mkdir -p "$KIT/$(dirname "$file")"
        cp "$BUILD/$file" "$KIT/$file"
    done
    line=${line//"$BUILD"\//}
    line=${line//"$QT_PREFIX"/\$QT}
    printf '%s:\n  %s\n\n' "$program.exe" "$line" >> "$KIT/RELINK.txt"
done
sed -i 's/\r\?$/\r/' "$KIT/RELINK.txt"
(cd "$OUT/stage" && zip -q -r -X "$OUT/$NAME-relink.zip" relink)

# --- the installer ------------------------------------------------------------
makensis -V2 -DVERSION="$VERSION" -DSTAGE="$STAGE" -DOUTFILE="$OUT/$NAME-setup.exe" \
    "$ROOT/packaging/windows/tessoran.nsi"
ls -l "$OUT"/*.zip "$OUT"/*.exe

# --- installed, started and uninstalled under Wine ---------------------------------
"$ROOT/packaging/windows/check-installer.sh" "$OUT/$NAME-setup.exe" "$VERSION"
