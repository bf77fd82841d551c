#!/usr/bin/env bash
# Makes the README's pictures of the main window. Runs the real program under
# Xvfb with a small window manager, on a throw-away home folder and texture
# library, drives it with xdotool as a person would, and writes
#   docs/screenshot-empty.png    the window as it opens
#   docs/screenshot-preview.png  a Preview of the library
#   docs/screenshot-cleanup.png  the Cleanup question over its list
#   docs/screenshot-undo.png     the window after Apply and Undo last run
#   docs/screenshot-schemes.png  a preset chosen, with Unreal map names, and its Preview
#
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build/, built if needed)
#
# The clicks go to fixed points of the window (the root entry, the Category
# and Subcategory entries, and the buttons of the actions row); after a change
# of the form's layout, look at the pictures and adjust the points below.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
out=$repo/docs

tools=(Xvfb xauth import convert xdotool openbox xsetroot)
packages="xvfb xauth imagemagick xdotool openbox x11-xserver-utils"
missing=()
for tool in "${tools[@]}"; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    if [[ $(id -u) -eq 0 ]] && command -v apt-get > /dev/null; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $packages > /dev/null
    else
        echo "Missing: ${missing[*]}. Install them with: sudo apt-get install $packages" >&2
        exit 1
    fi
fi

if [[ ! -x $build/app/tessoran ]]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build "$build" --target tessoran
fi
program=$build/app/tessoran

work=$(mktemp -d)
demo=${TMPDIR:-/tmp}/tessoran-demo
pids=()
finish() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2> /dev/null || true
    done
    wait 2> /dev/null || true
    rm -rf "$work" "$demo"
}
trap finish EXIT

# A fresh home: the first-run notice already accepted, and a window of a
# size that shows the whole preview at the screen's top-left corner.
home=$work/home
mkdir -p "$home/.pellucar_tessoran"
printf '{"disclaimer_acknowledged": true}' > "$home/.pellucar_tessoran/disclaimer_state.json"
printf '{"width": 1040, "height": 1220, "x": 0, "y": 0}' > "$home/.pellucar_tessoran/window_state.json"
cat > "$home/.pellucar_tessoran/presets.json" << 'EOF2'
{"tessoran_presets": 1, "presets": {"Unreal props": {"naming_mode": "category_subcategory", "category": "Wood",
 "subcategory": "Planks", "extended_detection": true, "map_names": "unreal"}}}
EOF2

# A small library as texture sites hand it out, at a path that reads well.
rm -rf "$demo"
library=$demo/Textures/Wood
make_files() {
    local folder=$library/$1
    shift
    mkdir -p "$folder"
    local name
    for name in "$@"; do
        if [[ $name == */ ]]; then
            mkdir -p "$folder/$name"
        else
            printf 'x' > "$folder/$name"
        fi
    done
}
make_files "oak planks" oak_albedo.jpg oak_nrm.png oak_rough.png notes.txt
make_files "Pine" pine_preview.jpg pine_rough.PNG pine_height.tif readme.pdf
make_files "Walnut Dark 2K" walnut_diffuse.png walnut_normal_gl.png walnut_ao.png license.txt previews/
make_files "Ash_Old" Ash_BaseColor.jpg Ash_Roughness.jpg Ash_Displacement.exr Ash_MaskMap.png

display=
for n in $(seq 90 120); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
        display=:$n
        break
    fi
done
[[ -n $display ]] || { echo "No free X display number" >&2; exit 1; }
export DISPLAY=$display

Xvfb "$display" -screen 0 1200x1320x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    xdpyinfo > /dev/null 2>&1 && break
    sleep 0.1
done
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
xsetroot -solid '#5a6270'

HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config "$program" > "$work/app.log" 2>&1 &
pids+=($!)
window=$(xdotool search --sync --name '^Pellucar - Tessoran v')
sleep 1.5

# The window with its frame: the screen, trimmed of the plain background.
shot() {
    xdotool mousemove 1190 1310
    sleep 0.6
    import -window root "$work/screen.png"
    mkdir -p "$out"
    convert "$work/screen.png" -bordercolor '#5a6270' -border 1 -trim +repage "$out/$1"
    echo "wrote docs/$1"
}

click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.2
}

shot screenshot-empty.png

click 300 92 # root entry
xdotool type --delay 2 "$library"
xdotool key Return
click 285 413 # Category
xdotool type --delay 2 "Wood"
click 677 413 # Subcategory
xdotool type --delay 2 "Planks"
actions=688 # the row of Preview changes ... Undo last run
click 81 $actions # Preview changes
shot screenshot-preview.png

click 374 $actions # Cleanup folders: the question stays open for the picture
sleep 0.5
shot screenshot-cleanup.png
xdotool key Escape # No
sleep 0.3

click 230 $actions # Apply changes
sleep 0.5
xdotool key Return # Yes
sleep 0.5
click 653 $actions # Clear log
click 770 $actions # Undo last run
sleep 0.5
xdotool key Return # Yes
sleep 0.5
shot screenshot-undo.png

click 653 $actions # Clear log
click 181 321 # Preset: the drop-down opens
sleep 0.5
xdotool key Down Return # "Unreal props"
sleep 0.5
click 81 $actions # Preview changes
shot screenshot-schemes.png
