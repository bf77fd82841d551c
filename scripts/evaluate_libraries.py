#!/usr/bin/env python3
"""Runs tessoran-cli over real libraries laid out as their sources keep them, and scores the result.

    scripts/evaluate_libraries.py LIBRARIES_JSON CLI [--steps organize,apply,cleanup] [--only TEXT] [-v]

LIBRARIES_JSON lists libraries as file paths below their roots, every image labelled with its map type
(the format of the texture-name listings the project learns from: {"repo", "root", "files": [{"path",
"type", "packed"}]}). Each library is laid out with every file holding its own id, the steps run in
order with a private home folder, and every file is then found again by its content:

- maps named right: in a folder directly under the root, named "{folder}_{their type}{ext}";
- maps in the trash; non-map images given a map name ("{folder}_..." by apply);
- sidecars orphaned: a .meta or .import file left without its entry beside it, or binned while its
  entry stays; library files (licences, material and scene files, metadata) binned.

The default steps are those a new user would take: organize, apply (group mode), cleanup keeping the
library's files, all with extended detection.
"""

import argparse
import fnmatch
import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

STEPS = {
    "organize": ["organize", "{root}", "--detection", "extended", "--yes"],
    "apply": ["apply", "{root}", "--mode", "group", "--detection", "extended", "--yes"],
    "apply-default": ["apply", "{root}", "--yes"],
    "cleanup": ["cleanup", "{root}", "--keep-library-files", "--yes"],
    "cleanup-default": ["cleanup", "{root}", "--yes"],
}
LIBRARY_FILES = ["LICENSE*", "LICENCE*", "COPYING*", "attribution*", "credits*", "*.mtlx", "*.mtl", "*.usd",
                 "*.usda", "*.usdc", "*.usdz", "*.blend", "*.sbsar", "*.sbs", "*.mat", "*.material", "*.tres",
                 "*.fbx", "*.obj", "*.gltf", "*.glb", "*.json", "*.xmp"]
SIDECARS = (".meta", ".import")
NO_TYPE = {"other", "not_a_map", "unknown"}


def is_library_file(name):
    lower = name.lower()
    return any(fnmatch.fnmatchcase(lower, p.lower()) for p in LIBRARY_FILES)


def expected_type(entry):
    return entry["packed"] if entry["type"] == "packed" else entry["type"]


def locate(root, trash):
    """Content id -> (where, relative path) for every file below root and in the trash."""
    found = {}
    for place, top in (("lib", root), ("trash", trash)):
        if not top.exists():
            continue
        for dirpath, _dirs, files in os.walk(top):
            for name in files:
                full = Path(dirpath) / name
                try:
                    content = full.read_bytes()
                except OSError:
                    continue
                if content.startswith(b"id:"):
                    found[content.decode()] = (place, full.relative_to(top))
                elif place == "trash":
                    continue
    # A folder binned whole holds its files inside: they were found under trash/files/<folder>/.
    return found


def score(library, cli, work, steps, verbose):
    root = work / "lib"
    home = work / "home"
    if work.exists():
        shutil.rmtree(work)
    root.mkdir(parents=True)
    home.mkdir()
    files = library["files"]
    for i, entry in enumerate(files):
        path = root / entry["path"]
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(f"id:{i}".encode())
    env = dict(os.environ, HOME=str(home), LC_ALL="C.UTF-8")
    env.pop("XDG_DATA_HOME", None)
    for step in steps:
        argv = [cli] + [a.replace("{root}", str(root)) for a in STEPS[step]]
        p = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=900)
        if verbose > 1:
            sys.stdout.write(p.stdout.decode("utf-8", "replace"))
    found = locate(root, home / ".local" / "share" / "Trash" / "files")

    s = dict(maps=0, right=0, maps_trashed=0, nonmaps=0, nonmaps_named=0, sidecars=0, orphaned=0,
             library=0, library_binned=0, lost=0)
    misses = []
    by_path = {entry["path"]: i for i, entry in enumerate(files)}
    for i, entry in enumerate(files):
        where = found.get(f"id:{i}")
        if where is None:
            s["lost"] += 1
            misses.append(f"LOST {entry['path']}")
            continue
        place, rel = where
        name = rel.name
        if "type" in entry:
            folder = rel.parent.name if len(rel.parts) == 2 else None
            if entry["type"] in NO_TYPE:
                s["nonmaps"] += 1
                original = Path(entry["path"]).name
                if place == "lib" and folder and name != original and name.startswith(folder + "_") \
                        and not original.startswith(folder + "_"):
                    s["nonmaps_named"] += 1
                    misses.append(f"NAMED {entry['path']} ({entry['type']}) -> {rel}")
            else:
                s["maps"] += 1
                ext = os.path.splitext(entry["path"])[1]
                if place == "trash":
                    s["maps_trashed"] += 1
                    misses.append(f"TRASHED {entry['path']}")
                elif folder and name == f"{folder}_{expected_type(entry)}{ext}":
                    s["right"] += 1
                else:
                    misses.append(f"MISS {entry['path']} ({expected_type(entry)}) -> {place}:{rel}")
        base = Path(entry["path"]).name
        if base.endswith(SIDECARS):
            owner_path = entry["path"][: entry["path"].rfind(".")]
            if owner_path in by_path or any(p.startswith(owner_path + "/") for p in by_path):
                s["sidecars"] += 1
                owner_where = found.get(f"id:{by_path[owner_path]}") if owner_path in by_path else None
                if owner_path not in by_path:  # a folder's sidecar: checked by the folder's files
                    continue
                if place == "trash":
                    if owner_where and owner_where[0] == "lib":
                        s["orphaned"] += 1
                        misses.append(f"ORPHAN binned {entry['path']}")
                elif not owner_where or owner_where[0] != "lib" or \
                        owner_where[1].parent != rel.parent or owner_where[1].name + rel.suffix != rel.name:
                    s["orphaned"] += 1
                    misses.append(f"ORPHAN {entry['path']} -> {rel}; entry at {owner_where}")
        elif is_library_file(base):
            s["library"] += 1
            if place == "trash":
                s["library_binned"] += 1
                misses.append(f"BINNED {entry['path']}")
    return s, misses


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("libraries")
    parser.add_argument("cli")
    parser.add_argument("--steps", default="organize,apply,cleanup")
    parser.add_argument("--only")
    parser.add_argument("-v", "--verbose", action="count", default=0)
    args = parser.parse_args()
    libraries = json.loads(Path(args.libraries).read_text(encoding="utf-8"))
    steps = args.steps.split(",") if args.steps else []
    total = {}
    work = Path(tempfile.mkdtemp(prefix="tessoran-eval-"))
    try:
        for n, library in enumerate(libraries):
            label = f"{n:02d} {library['repo']} {library['root']}"
            if args.only and args.only not in label:
                continue
            s, misses = score(library, args.cli, work / "run", steps, args.verbose)
            for k, v in s.items():
                total[k] = total.get(k, 0) + v
            print(f"{label}: {s['right']}/{s['maps']} right, {s['maps_trashed']} trashed, "
                  f"{s['nonmaps_named']}/{s['nonmaps']} non-maps named, {s['orphaned']}/{s['sidecars']} "
                  f"sidecars orphaned, {s['library_binned']}/{s['library']} library files binned"
                  + (f", {s['lost']} LOST" if s["lost"] else ""))
            if args.verbose:
                for line in misses:
                    print("    " + line)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    t = total
    if not t:
        return 1
    print(f"\nall: maps named right {t['right']}/{t['maps']} ({100 * t['right'] / max(1, t['maps']):.1f} %), "
          f"maps in the trash {t['maps_trashed']}, non-maps named {t['nonmaps_named']}/{t['nonmaps']} "
          f"({100 * t['nonmaps_named'] / max(1, t['nonmaps']):.1f} %), sidecars orphaned "
          f"{t['orphaned']}/{t['sidecars']}, library files binned {t['library_binned']}/{t['library']}, "
          f"lost {t['lost']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
