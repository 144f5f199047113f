#!/usr/bin/env python3
"""Checks the includes of src/ against the order of its folders.

A file may include one of its own folder, or of a folder on a lower level; folders on one level
never include each other, and no file includes, through others, a file that includes it. Prints
each include against the order and each cycle, and exits 1 when there is one.
"""
import pathlib
import re
import sys

# From the top down; folders on one line share a level.
LEVELS = [
    ["driver"],
    ["report"],
    ["compare/load", "compare/merge"],
    ["compare"],
    ["compare/read", "compare/runs", "compare/sort", "compare/write"],
    ["compare/lines"],
    ["compare/plan"],
    ["base"],
    ["platform"],
]
LEVEL = {folder: depth for depth, folders in enumerate(LEVELS) for folder in folders}
INCLUDE = re.compile(r'^#include "([^"]+)"', re.MULTILINE)


def main():
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    graph = {}
    faults = []
    for path in files:
        name = path.relative_to(src).as_posix()
        folder = name.rsplit("/", 1)[0]
        if folder not in LEVEL:
            faults.append(f"{name}: its folder has no level")
            continue
        graph[name] = INCLUDE.findall(path.read_text(encoding="utf-8"))
        for included in graph[name]:
            to = included.rsplit("/", 1)[0]
            if not (src / included).is_file() and not (src / (included + ".in")).is_file():
                faults.append(f"{name}: includes {included}, which is missing")
            elif to != folder and LEVEL.get(to, -1) <= LEVEL[folder]:
                faults.append(f"{name}: includes {included}, against the order")
    # Cycles, by a depth-first walk over the include graph.
    state = {}

    def walk(name, trail):
        state[name] = "open"
        for included in graph.get(name, []):
            if state.get(included) == "open":
                cycle = trail[trail.index(included):] + [included]
                faults.append("cycle: " + " -> ".join(cycle))
            elif included not in state:
                walk(included, trail + [included])
        state[name] = "done"

    for name in graph:
        if name not in state:
            walk(name, [name])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
