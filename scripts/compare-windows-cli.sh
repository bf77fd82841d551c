#!/usr/bin/env bash
# Runs tessoran-cli on Linux and tessoran-cli.exe under Wine on the same
# library of real-style names (tests/engine/data/texture_names.tsv: file names
# from public texture libraries), through preview, apply, undo, cleanup and
# undo, and compares the logs and the trees after every step.
#   scripts/compare-windows-cli.sh [LINUX_BUILD] [WINDOWS_BUILD]   default: build, build-windows/build
# The differences that come from the platform are taken out first, each by
# one rule below: the root as each system spells it, '\' between the parts of
# a path, and the time of day that names a run. Under Wine, which has no
# Recycle Bin for Qt, the cleanup is refused item by item with an [ERROR]
# line; the script then checks that nothing moved, says so, and compares no
# further. The library holds only folders and files whose order is the same
# with letter case counted (Linux) and ignored (Windows): where the two orders
# differ, the numbering follows each system's order (the tests check that).
# Everything else must be identical; the script fails and shows the
# difference otherwise.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LINUX_BUILD="$(realpath "${1:-$ROOT/build}")"
WINDOWS_BUILD="$(realpath "${2:-$ROOT/build-windows/build}")"
work="$WINDOWS_BUILD/compare"
rm -rf "$work"
mkdir -p "$work"

# The library: up to 40 variant folders of the names table, each with its
# images and one clutter file, kept only where both orders agree.
python3 - "$ROOT/tests/engine/data/texture_names.tsv" "$work/library" <<'PY'
import os, sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8") if l.strip() and not l.startswith("#")]
folders = {}
for folder, name, _label in rows:
    base = folder.split("/")[-1].replace(" ", "_")
    if "/" in name or not base or base.startswith("."):
        continue
    folders.setdefault(base, []).append(name)
def same_order(names):
    return sorted(names) == sorted(names, key=str.lower) and len({n.lower() for n in names}) == len(names)
chosen = [f for f in sorted(folders) if same_order(folders[f] + ["notes.txt"])]
while chosen and not same_order(chosen):
    chosen = [f for f in chosen if not f[0].islower()] if any(f[0].islower() for f in chosen) else chosen[:-1]
for f in chosen[:40]:
    os.makedirs(os.path.join(sys.argv[2], f), exist_ok=True)
    for name in sorted(set(folders[f])) + ["notes.txt"]:
        with open(os.path.join(sys.argv[2], f, name), "w") as out:
            out.write(f + "/" + name)
PY
cp -a "$work/library" "$work/linux"
cp -a "$work/library" "$work/windows"

commands=("preview --mode group --base-tokens 0" "apply --mode group --base-tokens 0 --yes" "undo --yes"
          "cleanup --yes" "undo --yes")

# Each step's log, and the tree after it, on each system.
run_steps() { # SYSTEM COMMAND-PREFIX...
    local system=$1 step command
    shift
    for step in "${!commands[@]}"; do
        command=${commands[$step]}
        set +e
        # shellcheck disable=SC2086
        "$@" ${command%% *} "$root" ${command#* } > "$work/$system-$step.log" 2>&1
        echo "exit status $?" >> "$work/$system-$step.log"
        set -e
        find "$work/$system" | LC_ALL=C sort | sed "s|^$work/$system|<ROOT>|" > "$work/$system-$step.tree"
    done
}

# Linux, with a home of its own.
export HOME="$work/home-linux" XDG_DATA_HOME="$work/home-linux/.local/share"
mkdir -p "$HOME"
root="$work/linux"
run_steps linux "$LINUX_BUILD/cli/tessoran-cli"

# Windows, in a Wine prefix of its own; the root as Windows spells it.
export WINEPREFIX="$WINDOWS_BUILD/wine/compare" USER=artist HOME="$work/home-windows"
export XDG_DATA_HOME="$work/home-windows/.local/share"
mkdir -p "$HOME"
rm -rf "$WINEPREFIX"
root="Z:${work//\//\\}\\windows"
run_steps windows "$ROOT/scripts/wine-run.sh" "$WINDOWS_BUILD/tessoran-cli.exe"

# The platform's differences, one rule each: the root as each system spells
# it, '\' between the parts of a path, and the time of day a run is named by.
normalise() { # LOG ROOT
    python3 - "$1" "$2" <<'PY'
import re, sys
root = sys.argv[2]
for line in open(sys.argv[1], encoding="utf-8", errors="surrogateescape"):
    line = line.replace(root, "<ROOT>").replace("\\", "/")
    sys.stdout.write(re.sub(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d", "<WHEN>", line))
PY
}

status=0
lines=0
for step in "${!commands[@]}"; do
    name="$step (${commands[$step]%% *})"
    normalise "$work/linux-$step.log" "$work/linux" > "$work/linux-$step.normal.log"
    normalise "$work/windows-$step.log" "$root" > "$work/windows-$step.normal.log"
    if [ "${commands[$step]%% *}" = cleanup ] && grep -q '^\[ERROR\]\[CLEANUP\] Failed to move' "$work/windows-$step.log" &&
        grep -q 'Sent 0 item(s) to the system bin' "$work/windows-$step.log"; then
        # Wine has no Recycle Bin for Qt (no IFileOperation): every move is
        # refused with an [ERROR] line; nothing may be lost.
        if ! diff -u "$work/windows-$((step - 1)).tree" "$work/windows-$step.tree" > "$work/tree-$step.diff"; then
            echo "Step $name: the refused cleanup changed the tree:" >&2
            cat "$work/tree-$step.diff" >&2
            status=1
        fi
        echo "Step $name and the undo after it: not compared; Wine's Recycle Bin refused every item:"
        grep -m1 '^\[ERROR\]\[CLEANUP\]' "$work/windows-$step.log" | sed 's/^/  /'
        break
    fi
    lines=$((lines + $(wc -l < "$work/linux-$step.log")))
    if ! diff -u "$work/linux-$step.normal.log" "$work/windows-$step.normal.log" > "$work/log-$step.diff"; then
        echo "Step $name: the logs differ beyond the platform's differences:" >&2
        cat "$work/log-$step.diff" >&2
        status=1
    fi
    if ! diff -u "$work/linux-$step.tree" "$work/windows-$step.tree" > "$work/tree-$step.diff"; then
        echo "Step $name: the trees differ:" >&2
        cat "$work/tree-$step.diff" >&2
        status=1
    fi
done
folders=$(find "$work/library" -mindepth 1 -maxdepth 1 -type d | wc -l)
files=$(find "$work/library" -type f | wc -l)
if [ "$status" = 0 ]; then
    echo "tessoran-cli on Linux and tessoran-cli.exe under Wine: the same logs ($lines lines) and the same trees" \
        "step by step, on $folders folders and $files files (logs in $work)"
fi
exit "$status"
