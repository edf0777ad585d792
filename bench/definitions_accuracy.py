#!/usr/bin/env python3
"""How well `brevant --defs` agrees with universal-ctags on the kernel's kernel/, include/ and lib/.

Draws names at random (fixed seed) from what ctags reports as function, macro, struct, union, enum,
enumerator, typedef and variable definitions, and compares the (file, line) pairs of `--defs` with
ctags's for each: recall and precision over all pairs, and the kinds of disagreement.

Usage: bench/definitions_accuracy.py BREVANT [--corpus DIR] [--names 300] [--seed 12] [--examples 8]
"""
import argparse
import collections
import os
import random
import re
import subprocess
import sys
import tempfile

KINDS = {"function", "macro", "struct", "union", "enum", "enumerator", "typedef", "variable"}
# Names ctags makes up for anonymous structs, unions and enums.
ANONYMOUS = re.compile(r"^__anon[0-9a-f]+$")


def ctags_definitions(tree, file_list):
    """name -> {(file, line): kind} of the definitions ctags reports, every file read as C."""
    command = ["ctags", "--langmap=C:.c.h", "--languages=C", "-L", file_list, "-f", "-", "-x",
               "--_xformat=%N %n %K %F"]
    output = subprocess.run(command, cwd=tree, check=True, capture_output=True, text=True,
                            errors="replace").stdout
    definitions = collections.defaultdict(dict)
    for row in output.splitlines():
        name, line, kind, path = row.split(" ", 3)
        if kind in KINDS and not ANONYMOUS.match(name):
            definitions[name][(os.path.normpath(path), int(line))] = kind
    return definitions


def brevant_definitions(brevant, database, tree, name):
    """{(file, line)} of `brevant -x DATABASE --defs NAME`."""
    run = subprocess.run([brevant, "-x", database, "--defs", name], cwd=tree, capture_output=True,
                         text=True, errors="replace")
    if run.returncode not in (0, 1):
        sys.exit(f"brevant --defs {name} failed: {run.stderr}")
    places = set()
    lines = run.stdout.splitlines()
    for header, entry in zip(lines[0::2], lines[1::2]):
        path = header[len("File "):-1]
        places.add((os.path.normpath(path), int(entry.split()[0])))
    return places


def source_line(tree, place, cache={}):
    path, line = place
    if path not in cache:
        with open(os.path.join(tree, path), errors="replace") as f:
            cache[path] = f.read().splitlines()
    text = cache[path][line - 1] if line <= len(cache[path]) else ""
    return text.strip()[:100]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("brevant")
    parser.add_argument("--corpus", default=os.environ.get("BREVANT_CORPUS", "/var/tmp/brevant-corpus"))
    parser.add_argument("--names", type=int, default=300)
    parser.add_argument("--seed", type=int, default=12)
    parser.add_argument("--examples", type=int, default=8, help="disagreements shown per kind")
    args = parser.parse_args()

    brevant = os.path.realpath(args.brevant)
    tree = os.path.join(args.corpus, "linux-source-6.1")
    file_list = os.path.join(args.corpus, "slice-kernel-include-lib.txt")
    with tempfile.TemporaryDirectory() as work:
        database = os.path.join(work, "slice.brv")
        subprocess.run([brevant, "--save", database, "--files-from", file_list], cwd=tree, check=True)
        theirs = ctags_definitions(tree, file_list)
        names = random.Random(args.seed).sample(sorted(theirs), args.names)
        agreed = ctags_total = ours_total = 0
        missed = collections.defaultdict(list)  # ctags kind -> (name, place)
        extra = []
        for name in names:
            ours = brevant_definitions(brevant, database, tree, name)
            expected = theirs[name]
            agreed += len(ours & expected.keys())
            ctags_total += len(expected)
            ours_total += len(ours)
            for place, kind in expected.items():
                if place not in ours:
                    missed[kind].append((name, place))
            extra += [(name, place) for place in ours - expected.keys()]

    print(f"{len(names)} names drawn (seed {args.seed}) from {len(theirs)} that ctags defines;")
    print(f"pairs: ctags {ctags_total}, brevant --defs {ours_total}, both {agreed}")
    print(f"recall    {100.0 * agreed / max(ctags_total, 1):6.2f} %  (ctags's pairs that --defs lists)")
    print(f"precision {100.0 * agreed / max(ours_total, 1):6.2f} %  (--defs pairs that ctags lists)")
    for kind in sorted(missed, key=lambda k: -len(missed[k])):
        print(f"\nmissed, ctags kind {kind}: {len(missed[kind])}")
        for name, place in missed[kind][: args.examples]:
            print(f"  {name:24} {place[0]}:{place[1]}: {source_line(tree, place)}")
    print(f"\nlisted by --defs only: {len(extra)}")
    for name, place in extra[: args.examples * 3]:
        print(f"  {name:24} {place[0]}:{place[1]}: {source_line(tree, place)}")


if __name__ == "__main__":
    main()
