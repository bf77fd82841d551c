#!/usr/bin/env bash
# Runs tessoran-cli on Linux and tessoran-cli.exe under Wine on the same
# library of real-style names (tests/engine/data/texture_names.tsv: file names
# from public texture libraries), through preview, apply, cleanup and two
# undos, and compares the logs and the trees.
#   scripts/compare-windows-cli.sh [LINUX_BUILD] [WINDOWS_BUILD]   default: build, build-windows/build
# The differences that come from the platform are taken out first, each by
# one rule below: the root as each system spells it, '\' between the parts of
# a path, and where the trash keeps an item. The library holds only folders
# and files whose order is the same with letter case counted (Linux) and
# ignored (Windows): where the two orders differ, the numbering follows each
# system's order (the tests check that). Everything else must be identical;
# the script fails and shows the difference otherwise.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LINUX_BUILD="${1:-$ROOT/build}"
WINDOWS_BUILD="${2:-$ROOT/build-windows/build}"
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

commands=("preview --mode group --base-tokens 0" "apply --mode group --base-tokens 0 --yes" "cleanup --yes"
          "undo --yes" "undo --yes")

# Linux, with a home of its own.
export HOME="$work/home-linux" XDG_DATA_HOME="$work/home-linux/.local/share"
mkdir -p "$HOME"
: > "$work/linux.log"
for command in "${commands[@]}"; do
    set +e
    # shellcheck disable=SC2086
    "$LINUX_BUILD/cli/tessoran-cli" ${command%% *} "$work/linux" ${command#* } >> "$work/linux.log" 2>&1
    echo "exit status $?" >> "$work/linux.log"
    set -e
    find "$work/linux" | LC_ALL=C sort | sed "s|^$work/linux|<ROOT>|" > "$work/linux-tree-${command%% *}.txt"
done

# Windows, in a Wine prefix of its own; the root as Windows spells it.
export WINEPREFIX="$WINDOWS_BUILD/wine/compare" USER=artist HOME="$work/home-windows"
export XDG_DATA_HOME="$work/home-windows/.local/share"
mkdir -p "$HOME"
rm -rf "$WINEPREFIX"
windows_root="Z:${work//\//\\}\\windows"
: > "$work/windows.log"
for command in "${commands[@]}"; do
    set +e
    # shellcheck disable=SC2086
    "$ROOT/scripts/wine-run.sh" "$WINDOWS_BUILD/tessoran-cli.exe" ${command%% *} "$windows_root" ${command#* } \
        >> "$work/windows.log" 2>&1
    echo "exit status $?" >> "$work/windows.log"
    set -e
    find "$work/windows" | LC_ALL=C sort | sed "s|^$work/windows|<ROOT>|" > "$work/windows-tree-${command%% *}.txt"
done

# The platform's differences, one rule each.
sed -e "s|$work/linux|<ROOT>|g" \
    -e "s|$XDG_DATA_HOME/Trash/files/|<TRASH>/|g; s|$work/home-linux/.local/share/Trash/files/|<TRASH>/|g" \
    "$work/linux.log" > "$work/linux.normal.log"
python3 - "$work/windows.log" "$windows_root" > "$work/windows.normal.log" <<'PY'
import re, sys
root = sys.argv[2]
for line in open(sys.argv[1], encoding="utf-8", errors="surrogateescape"):
    line = line.replace(root, "<ROOT>")
    # The Recycle Bin's place of an item: a drive's $Recycle.Bin folder.
    line = re.sub(r"[A-Za-z]:\\\$Recycle\.Bin\\[^\\']*\\", "<TRASH>/", line)
    sys.stdout.write(line.replace("\\", "/"))
PY

status=0
if ! diff -u "$work/linux.normal.log" "$work/windows.normal.log" > "$work/logs.diff"; then
    echo "The logs differ beyond the platform's differences:" >&2
    cat "$work/logs.diff" >&2
    status=1
fi
for command in "${commands[@]}"; do
    name=${command%% *}
    if ! diff -u "$work/linux-tree-$name.txt" "$work/windows-tree-$name.txt" > "$work/tree-$name.diff"; then
        echo "The trees after $name differ:" >&2
        cat "$work/tree-$name.diff" >&2
        status=1
    fi
done
folders=$(find "$work/library" -mindepth 1 -maxdepth 1 -type d | wc -l)
files=$(find "$work/library" -type f | wc -l)
lines=$(wc -l < "$work/linux.log")
if [ "$status" = 0 ]; then
    echo "tessoran-cli on Linux and tessoran-cli.exe under Wine: the same $lines log lines and the same trees for" \
        "preview, apply, cleanup and two undos of $folders folders and $files files (logs in $work)"
fi
exit "$status"
