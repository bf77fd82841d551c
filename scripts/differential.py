#!/usr/bin/env python3
"""Runs two builds of tessoran-cli over the same libraries and compares what they do.

    scripts/differential.py BASELINE_CLI NEW_CLI [--keep DIR] [--only NAME] [--include-changed]

For every library (the real file names of tests/engine/data/texture_names.tsv laid out as their
sources keep them, plus small libraries made to hit the edge cases) and every command sequence, both
programs run on the same path with the same private home folder; their standard output, standard
error, exit status and the tree they leave (every entry's path, kind and content) must be equal byte
for byte. Times in undo and history lines are masked. Prints one line per difference and exits 1 when
there is any.

Libraries marked as changed on purpose (those with engine sidecars, whose lines are new) are left out
unless --include-changed is given; they are then reported, not failed.
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
TSV = HERE.parent / "tests" / "engine" / "data" / "texture_names.tsv"

# Command sequences: each step is (arguments after ROOT, answer-yes). The tree is compared after every step.
SEQUENCES = {
    "preview-category": [["preview", "--category", "Wood", "--subcategory", "Oak"]],
    "preview-group": [["preview", "--mode", "group", "--base-tokens", "0"]],
    "preview-extended-json": [["preview", "--mode", "group", "--detection", "extended", "--json"]],
    "preview-files-only": [["preview", "--no-folders", "--detection", "extended"]],
    "explain": [["explain"], ["explain", "--detection", "extended", "--json"]],
    "apply-cleanup-undo": [
        ["apply", "--mode", "group", "--detection", "extended", "--yes"],
        ["cleanup", "--yes"],
        ["undo", "--yes"],
        ["undo", "--yes"],
        ["undo", "--yes"],
    ],
    "apply-category-json-undo": [
        ["apply", "--category", "Stone", "--width", "3", "--yes", "--json"],
        ["cleanup", "--yes", "--json"],
        ["undo", "--yes", "--json"],
        ["undo", "--yes", "--json"],
    ],
    "apply-twice": [
        ["apply", "--mode", "group", "--yes"],
        ["apply", "--mode", "group", "--yes"],
        ["history"],
    ],
    "organize-undo": [
        ["organize", "--yes"],
        ["organize", "--detection", "extended", "--yes", "--json"],
        ["explain", "--detection", "extended"],
        ["undo", "--yes"],
        ["undo", "--yes", "--json"],
        ["history"],
    ],
    "refusals": [
        ["apply"],
        ["cleanup"],
        ["preview", "--no-folders", "--no-files"],
        ["preview", "--select", "no such folder"],
        ["preview", "--category", "Wood/Floor"],
    ],
}

TIME = re.compile(rb"\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}:\d{2}(\.\d+Z?)?")
JOURNAL_NAME = re.compile(rb"\d{8}T\d{6}(\d{3})?Z?-[0-9a-zA-Z_-]+\.jsonl")


def real_libraries():
    """The TSV's folders grouped by library: {number: [(folder, file)]}."""
    libraries = {}
    for line in TSV.read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        folder, name, _label = line.split("\t")
        number, _, inner = folder.partition("/")
        libraries.setdefault(number, []).append((inner, name))
    return libraries


def write(path: Path, content: bytes = None):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(content if content is not None else os.fsencode(str(path)))


def make_real(root: Path, files):
    for inner, name in files:
        write(root / inner / name if inner else root / name)
    # Clutter Cleanup takes, so every library has some.
    for inner in sorted({inner for inner, _ in files if inner}):
        write(root / inner / "readme.txt")


def make_edge(root: Path):
    w = lambda rel, content=None: write(root / rel, content)
    w("Oak/oak_albedo.jpg")
    w("Oak/oak_nrm.png")
    w("Oak/notes.txt")
    w("Oak/Textures/oak_rough.png")
    w("Oak_Set/oak_normal.png")
    w("Oak_Set/oak_nrm.png")
    w("Oak_Set/Oak_Set_normal.png")
    w("Wood_Oak_01/Wood_Oak_01_normal.png")
    w("Wood_Oak_02/wood_oak_02_Normal.PNG")
    w("Wood_Oak_Light_01/light_diffuse.tga")
    w("Metal_Corroded_01/metal_corroded_height.exr")
    w("Metal_Corroded_01/preview.jpg")
    w("Metal_Corroded_01/.png")
    w("Metal_Corroded_01/map.jpg.bak")
    w("Metal_Corroded_01/README")
    w("Zinc/zinc_diff_2k.jpg")
    w("Zinc/zinc_nor_gl_2k.exr")
    w("Zinc/zinc_arm_2k.png")
    w("brick/brick_Color.jpg")
    w("brick/brick_NormalDX.jpg")
    w("brick/Previews/render.png")
    w("empty/.keep")
    w("Gl\u00e4nzend/glanz_gloss.png")
    (root / b"Lat\xe4in".decode("utf-8", "surrogateescape")).mkdir()
    w(b"Lat\xe4in/lat\xe4in_albedo.png".decode("utf-8", "surrogateescape"))
    w("root_file.png")
    os.symlink("Oak", root / "OakLink")
    os.symlink("missing", root / "Broken")
    w("Wood_10/w10_rough.png")
    w("Wood_9/w9_rough.png")


def make_taken(root: Path):
    w = lambda rel: write(root / rel)
    w("A/a_albedo.png")
    w("B/b_albedo.png")
    w("Stone_002/x.txt")
    w("Stone_001/Stone_001_basecolor.png")
    w("C/c_normal.png")
    w("C/Stone_003_normal.png")


def make_sidecars(root: Path):
    w = lambda rel: write(root / rel)
    w("Concrete/concrete_albedo.png")
    w("Concrete/concrete_albedo.png.meta")
    w("Concrete/concrete_normal.png")
    w("Concrete/concrete_normal.png.import")
    w("Concrete/concrete.mat")
    w("Concrete/concrete.mat.meta")
    w("Concrete/orphan.png.meta")
    w("Concrete/Textures/concrete_ao.png")
    w("Concrete/Textures.meta")
    w("Concrete.meta")


LIBRARIES = {"edge": (make_edge, False), "taken": (make_taken, False), "sidecars": (make_sidecars, True)}


def snapshot(root: Path):
    """Every entry below root: relative path bytes, kind, and a file's content hash."""
    lines = []
    if not os.path.lexists(root):
        return b"(no root)\n"
    for dirpath, dirnames, filenames in os.walk(os.fsencode(root)):
        dirnames.sort()
        for name in sorted(dirnames + filenames):
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, os.fsencode(root))
            if os.path.islink(full):
                lines.append(b"L " + rel + b" -> " + os.readlink(full))
            elif os.path.isdir(full):
                lines.append(b"D " + rel)
            else:
                lines.append(b"F " + rel + b" " + hashlib.sha1(open(full, "rb").read()).hexdigest().encode())
        dirnames[:] = [d for d in dirnames if not os.path.islink(os.path.join(dirpath, d))]
    return b"\n".join(lines) + b"\n"


def trash_snapshot(home: Path):
    files = home / ".local" / "share" / "Trash" / "files"
    return snapshot(files) if files.exists() else b"(no trash)\n"


def run_sequence(cli, library_source: Path, work: Path, steps):
    """Copies the library to work/lib, runs every step; returns the records to compare."""
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)
    root = work / "lib"
    shutil.copytree(library_source, root, symlinks=True)
    home = work / "home"
    home.mkdir()
    env = dict(os.environ, HOME=str(home), LC_ALL="C.UTF-8", TZ="UTC")
    env.pop("XDG_DATA_HOME", None)
    records = []
    for args in steps:
        argv = [cli, args[0], str(root)] + args[1:]
        if args[0] == "history":
            argv = [cli, "history", str(root)] + args[1:]
        p = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
        out = JOURNAL_NAME.sub(b"<journal>", TIME.sub(b"<time>", p.stdout))
        err = TIME.sub(b"<time>", p.stderr)
        records.append((" ".join(args), p.returncode, out, err, snapshot(root), trash_snapshot(home)))
    return records


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("baseline")
    parser.add_argument("new")
    parser.add_argument("--keep", help="build the libraries and work here instead of a temporary folder")
    parser.add_argument("--only", help="only libraries whose name contains this")
    parser.add_argument("--include-changed", action="store_true")
    args = parser.parse_args()

    base = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="tessoran-diff-"))
    sources = base / "libraries"
    if sources.exists():
        shutil.rmtree(sources)
    libraries = {}
    for number, files in real_libraries().items():
        path = sources / f"real{int(number):02d}"
        make_real(path, files)
        libraries[path.name] = (path, False)
    for name, (make, changed) in LIBRARIES.items():
        path = sources / name
        path.mkdir(parents=True)
        make(path)
        libraries[name] = (path, changed)

    differences = 0
    compared = 0
    for name, (path, changed) in sorted(libraries.items()):
        if args.only and args.only not in name:
            continue
        if changed and not args.include_changed:
            continue
        for sequence, steps in SEQUENCES.items():
            a = run_sequence(args.baseline, path, base / "work", steps)
            b = run_sequence(args.new, path, base / "work", steps)
            for (step, *ra), (_, *rb) in zip(a, b):
                compared += 1
                for what, x, y in zip(("exit", "stdout", "stderr", "tree", "trash"), ra, rb):
                    if x != y:
                        differences += 1
                        tag = "CHANGED" if changed else "DIFF"
                        print(f"{tag} {name} {sequence} [{step}] {what}")
                        if what != "exit":
                            xs = x.splitlines()
                            ys = y.splitlines()
                            for i in range(max(len(xs), len(ys))):
                                xl = xs[i] if i < len(xs) else b"<none>"
                                yl = ys[i] if i < len(ys) else b"<none>"
                                if xl != yl:
                                    print("   -", xl.decode("utf-8", "replace"))
                                    print("   +", yl.decode("utf-8", "replace"))
                                    break
                        else:
                            print(f"   - {x}\n   + {y}")
    print(f"{compared} steps compared, {differences} difference(s)")
    if not args.keep:
        shutil.rmtree(base, ignore_errors=True)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
