#!/usr/bin/env bash
# Makes docs/screenshot-windows.png: the Windows build's tessoran.exe, drawn by
# Qt's own windows platform plugin, under Wine (a virtual desktop, so that Wine
# draws the window's frame as Windows does) on Xvfb, after Preview changes on
# a small library at C:\Textures\Wood. Drives it with xdotool as
# scripts/screenshot.sh drives the Linux window.
#   scripts/screenshot-windows.sh [WINDOWS_BUILD]   default: build-windows/build
# The clicks go to fixed points of the window; after a change of the form's
# layout, look at the picture and adjust them.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build-windows/build}
program=$build/tessoran.exe
[ -f "$program" ] || { echo "No $program: run scripts/build-windows.sh first" >&2; exit 1; }
for tool in Xvfb xdotool import convert wine; do
    command -v "$tool" > /dev/null || { echo "Missing $tool (apt-get install xvfb xdotool imagemagick wine64 wine)" >&2; exit 1; }
done

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all USER=artist
xvfb=
finish() {
    wineserver -k 2> /dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null || true
    rm -rf "$work"
}
trap finish EXIT
wineboot -i > /dev/null 2>&1 || true

# The first-run notice already accepted, and a window tall enough for the
# whole preview at the desktop's top-left corner.
home=$WINEPREFIX/drive_c/users/$USER
mkdir -p "$home/.pellucar_tessoran"
printf '{"disclaimer_acknowledged": true}' > "$home/.pellucar_tessoran/disclaimer_state.json"
printf '{"width": 1040, "height": 1180, "x": 0, "y": 0}' > "$home/.pellucar_tessoran/window_state.json"

library=$WINEPREFIX/drive_c/Textures/Wood
make_files() {
    local folder=$library/$1
    shift
    mkdir -p "$folder"
    local name
    for name in "$@"; do
        if [[ $name == */ ]]; then mkdir -p "$folder/$name"; else printf 'x' > "$folder/$name"; fi
    done
}
make_files "oak planks" oak_albedo.jpg oak_nrm.png oak_rough.png notes.txt
make_files "Pine" pine_preview.jpg pine_rough.PNG pine_height.tif readme.pdf
make_files "Walnut Dark 2K" walnut_diffuse.png walnut_normal_gl.png walnut_ao.png license.txt previews/
make_files "Ash_Old" Ash_BaseColor.jpg Ash_Roughness.jpg Ash_Displacement.exr

display=
for n in $(seq 170 199); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=:$n; break; fi
done
[[ -n $display ]] || { echo "No free X display number" >&2; exit 1; }
export DISPLAY=$display
Xvfb "$display" -screen 0 1100x1240x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done

wine explorer /desktop=Tessoran,1100x1240 "$program" > "$work/app.log" 2>&1 &
# Wine's desktop shows first, the program's window a little later.
for _ in $(seq 60); do
    sleep 1
    import -window root "$work/probe.png"
    # The window's title bar has appeared at the top-left corner.
    [ "$(convert "$work/probe.png" -format '%[pixel:p{200,8}]' info:)" != "$(convert "$work/probe.png" -format '%[pixel:p{1090,1230}]' info:)" ] && break
done
sleep 3

click() {
    xdotool mousemove "$1" "$2" click 1
    sleep 0.3
}
click 470 115 # root entry
xdotool type --delay 30 "C:/Textures/Wood"
xdotool key Return
sleep 1
click 284 398 # Category
xdotool type --delay 30 "Wood"
click 677 398 # Subcategory
xdotool type --delay 30 "Planks"
click 82 640 # Preview changes
sleep 2
xdotool mousemove 1095 1235
sleep 0.5
import -window root "$work/screen.png"
# The window with its frame: the desktop, trimmed of its plain background.
convert "$work/screen.png" -crop 1044x1208+0+0 +repage "$repo/docs/screenshot-windows.png"
echo "wrote docs/screenshot-windows.png"
