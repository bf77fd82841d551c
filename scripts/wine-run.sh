#!/usr/bin/env bash
# Runs one program of the Windows build under Wine; the Windows build's ctest
# runs every test through it (its CMAKE_CROSSCOMPILING_EMULATOR).
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
#
# Each test names a Wine prefix of its own in WINEPREFIX (a Windows program
# finds its home in the user's profile, not in HOME, so a private home takes a
# prefix and a user of its own: USER names the profile). A missing prefix is
# made as a copy of the template prefix TESSORAN_WINE_TEMPLATE (default:
# wine/template beside WINEPREFIX), hard-linked where Wine only reads it; the
# template is made once with wineboot. Every process in the template's prefixes
# sees QT_QPA_PLATFORM=offscreen, QT_QPA_FONTDIR and QT_FORCE_STDERR_LOGGING
# through the registry: Wine hands no QT_* variable of Linux to a Windows
# program.
set -euo pipefail

if [ -z "${WINEPREFIX:-}" ]; then
    echo "wine-run.sh: set WINEPREFIX to the prefix this run may use" >&2
    exit 2
fi
template=${TESSORAN_WINE_TEMPLATE:-$(dirname "$WINEPREFIX")/template}
export WINEDEBUG=${WINEDEBUG:--all}
wine=$(command -v wine || true)
[ -n "$wine" ] || { echo "wine-run.sh: Wine is not installed (apt-get install wine64 wine)" >&2; exit 2; }
fonts=/usr/share/fonts/truetype/dejavu

# The template, made by the first test that needs it; the others wait.
mkdir -p "$(dirname "$template")"
exec 9> "$template.lock"
flock 9
if [ ! -f "$template/.tessoran-ready" ]; then
    rm -rf "$template"
    (
        export WINEPREFIX=$template USER=template
        wineboot -i > /dev/null 2>&1 || true
        "$wine" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f > /dev/null
        "$wine" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "Z:${fonts//\//\\}" /f > /dev/null
        # Qt Test writes to the debugger's log rather than to standard output
        # when the process has no console window, as under Wine.
        "$wine" reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /d 1 /f > /dev/null
        wineserver -w
    )
    touch "$template/.tessoran-ready"
fi
if [ "$WINEPREFIX" != "$template" ] && [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    cp -al "$template" "$WINEPREFIX"
    # What Wine writes to, the registry and the .ini files: each prefix has its own.
    for written in "$template"/*.reg "$template"/drive_c/windows/*.ini; do
        [ -f "$written" ] && cp --remove-destination "$written" "${WINEPREFIX}${written#"$template"}"
    done
fi
flock -u 9
exec 9>&-

exec "$wine" "$@"
