#!/usr/bin/env python3
"""Turns the measurements of beyond_memory.sh into one markdown table.

    beyond_memory_table.py PAIR TOOL...

Reads PAIR/TOOL/times.json (hyperfine's export; absent when the program failed) and
PAIR/TOOL/usage.log (one JSON line a run from peak_usage.py). Times are medians; the peaks are
the largest over the runs.
"""
import json
import os
import statistics
import sys

NAMES = {"linemate": "linemate", "skilled": "skilled GNU", "duckdb": "DuckDB"}


def mib(value):
    return f"{value / 2**20:,.0f} MiB"


def measured(folder):
    times = os.path.join(folder, "times.json")
    median = None
    if os.path.exists(times):
        with open(times) as f:
            median = statistics.median(json.load(f)["results"][0]["times"])
    runs = []
    usage = os.path.join(folder, "usage.log")
    if os.path.exists(usage):
        with open(usage) as f:
            runs = [json.loads(line) for line in f]
    return median, runs


def main():
    pair, tools = sys.argv[1], sys.argv[2:]
    found = {tool: measured(os.path.join(pair, tool)) for tool in tools}
    base = found.get("linemate", (None, []))[0]
    print("| program | time | time / linemate | peak memory, all processes | largest process "
          "(max RSS) | peak temporary space | disk rise (df) |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for tool in tools:
        median, runs = found[tool]
        if median is None:
            codes = sorted({run["exit"] for run in runs if run["exit"] != 0})
            why = f"failed (exit {', '.join(map(str, codes))})" if codes else "failed"
            print(f"| {NAMES.get(tool, tool)} | {why} | - | - | - | - | - |")
            continue
        ratio = f"{median / base:.2f}x" if base else "-"
        peak = {key: max(run[key] for run in runs) for key in runs[0]}
        print(f"| {NAMES.get(tool, tool)} | {median:.{2 if median < 100 else 1}f} s | {ratio} | {mib(peak['tree_rss'])} "
              f"| {mib(peak['max_rss'])} | {mib(peak['temp'])} | {mib(peak['disk_rise'])} |")


if __name__ == "__main__":
    main()
