#!/usr/bin/env python3
"""Turns the measurements of run.sh into a markdown table of medians and ratios.

    table.py RESULTS

Each line of RESULTS: kind size bytes lines peak-KiB fast.json slow.json (hyperfine exports).
"""
import json
import statistics
import sys

TOOLS = ["linemate", "gnu", "gnu1", "python", "floor"]


def medians(*paths):
    found = {}
    for path in paths:
        with open(path) as f:
            for result in json.load(f)["results"]:
                found[result["command"]] = statistics.median(result["times"])
    return found


def main():
    print("| pair | lines | linemate | GNU default | GNU --parallel=1 | Python | floor "
          "| GNU default / linemate | GNU 1 thread / linemate | Python / linemate "
          "| linemate / floor | peak memory | inputs + 24 B a line |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    with open(sys.argv[1]) as f:
        for row in f:
            kind, size, size_bytes, lines, peak_kib, fast, slow = row.split()
            t = medians(fast, slow)
            lm = t["linemate"]
            budget = int(size_bytes) + 24 * int(lines)
            peak = int(peak_kib) * 1024
            cells = [f"{kind} {size}", f"{int(lines):,}"]
            cells += [f"{t[name]:.2f} s" if name in t else "-" for name in TOOLS]
            cells += [f"{t[name] / lm:.1f}x" if name in t else "-" for name in ("gnu", "gnu1", "python")]
            cells.append(f"{lm / t['floor']:.2f}" if "floor" in t else "-")
            cells.append(f"{peak / 2**20:,.0f} MiB ({peak / budget:.0%})")
            cells.append(f"{budget / 2**20:,.0f} MiB")
            print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
