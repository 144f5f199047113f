#!/usr/bin/env python3
"""Turns the measurements of run.sh into markdown tables of medians, ratios and peak memory.

    table.py RESULTS CORES [NOTES]

Each line of RESULTS: kind size bytes lines linemate-peak-KiB duckdb-peak-KiB-or-dash
limit-seconds-or-dash fast.json slow.json (hyperfine exports; the limit is machine_limits' sum).
The first table holds the times, the second the ratios against linemate and the peaks; where
linemate ran with LINEMATE_THREADS (commands threadsN), a third table shows how its time scales
with the thread count. A program that did not run on a pair shows "-"; the lines of NOTES, which
say why, follow the tables.
"""
import json
import statistics
import sys

TIMES = [
    ("linemate", "linemate"),
    ("skilled", "skilled GNU"),
    ("skilled1", "skilled GNU --parallel=1"),
    ("duckdb", "DuckDB"),
    ("naive", "naive GNU"),
    ("naive1", "naive GNU --parallel=1"),
    ("python", "Python"),
    ("limit", "machine limit"),
]
RATIOS = [
    ("skilled", "skilled GNU / linemate"),
    ("skilled1", "skilled GNU 1 thread / linemate"),
    ("duckdb", "DuckDB / linemate"),
    ("naive", "naive GNU / linemate"),
    ("naive1", "naive GNU 1 thread / linemate"),
    ("python", "Python / linemate"),
]


def medians(*paths):
    found = {}
    for path in paths:
        with open(path) as f:
            for result in json.load(f)["results"]:
                found[result["command"]] = statistics.median(result["times"])
    return found


def row(cells):
    return "| " + " | ".join(cells) + " |"


def header(names, numeric):
    return [row(names), "|" + "---|" * (len(names) - numeric) + "---:|" * numeric]


def mib(kib):
    return f"{int(kib) * 1024 / 2**20:,.0f} MiB"


def main():
    cores = sys.argv[2]
    with open(sys.argv[1]) as f:
        runs = [line.split() for line in f if line.strip()]
    times, ratios, scaling = [], [], []
    counts = sorted({int(name[7:]) for *_, fast, slow in runs for name in medians(fast, slow)
                     if name.startswith("threads")})
    for kind, size, size_bytes, lines, peak_kib, duckdb_kib, limit, fast, slow in runs:
        t = medians(fast, slow)
        lm = t["linemate"]
        if limit != "-":
            t["limit"] = float(limit)
        pair = f"{kind} {size}"
        cells = [pair, f"{int(lines):,}"]
        for name, _ in TIMES:
            # The limit takes milliseconds at 100 MB.
            digits = 3 if name == "limit" else 2
            cells.append(f"{t[name]:.{digits}f} s" if name in t else "-")
        times.append(row(cells))
        cells = [pair] + [f"{t[name] / lm:.1f}x" if name in t else "-" for name, _ in RATIOS]
        cells.append(f"{lm / t['limit']:.1f}x" if t.get("limit") else "-")
        budget = int(size_bytes) + 24 * int(lines)
        peak = int(peak_kib) * 1024
        cells.append(f"{peak / 2**20:,.0f} MiB ({peak / budget:.0%})")
        cells.append(f"{budget / 2**20:,.0f} MiB")
        cells.append(mib(duckdb_kib) if duckdb_kib != "-" else "-")
        ratios.append(row(cells))
        if counts:
            cells = [pair] + [f"{t[f'threads{n}']:.2f} s" if f"threads{n}" in t else "-"
                              for n in counts]
            first, last = f"threads{counts[0]}", f"threads{counts[-1]}"
            cells.append(f"{t[first] / t[last]:.2f}" if first in t and last in t else "-")
            scaling.append(row(cells))
    print("\n".join(header(["pair", "lines"] + [label for _, label in TIMES], len(TIMES) + 1) + times))
    print()
    names = ["pair"] + [label for _, label in RATIOS]
    names += ["linemate / machine limit", "linemate peak memory", "inputs + 24 B a line",
              "DuckDB peak memory"]
    print("\n".join(header(names, len(names) - 1) + ratios))
    if counts:
        print()
        print(f"linemate by LINEMATE_THREADS ({cores} cores):")
        print()
        names = ["pair"] + [f"{n}" + (" (all)" if str(n) == cores else "") for n in counts]
        names.append(f"{counts[0]} / {counts[-1]} threads")
        print("\n".join(header(names, len(names) - 1) + scaling))
    notes = []
    if len(sys.argv) > 3:
        with open(sys.argv[3]) as f:
            notes = [line.strip() for line in f if line.strip()]
    if notes:
        print()
        print("\n".join(f"- {note}" for note in notes))


if __name__ == "__main__":
    main()
