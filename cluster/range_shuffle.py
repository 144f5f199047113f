"""The shuffle by range: boundaries from a sample of the lines, and each block cut at them.

Range k holds the lines from boundary k-1 (included) up to boundary k (excluded), so all copies of
a line fall into one range, and the ranges, each classified on its own, are already in order.
"""

from bisect import bisect_left
from dataclasses import dataclass


@dataclass
class LineRun:
    """The distinct lines of one block in one range, sorted, and the copies of each.

    Held in a record of its own: Dask sends a bare list item by item, a million lines about thirty
    times slower than the one pickle of the record.
    """

    lines: list
    copies: list


def choose_boundaries(samples, ranges):
    """Up to `ranges` - 1 distinct rising boundaries that cut the sorted sample into equal
    shares."""
    samples = sorted(samples)
    boundaries = []
    for k in range(1, ranges):
        candidate = samples[k * len(samples) // ranges] if samples else None
        if candidate is not None and (not boundaries or candidate > boundaries[-1]):
            boundaries.append(candidate)
    return boundaries


def cut_block(block, boundaries):
    """The block's lines cut into one sorted run for each range."""
    lines = block.lines
    cuts = [0] + [bisect_left(lines, boundary) for boundary in boundaries] + [len(lines)]
    return [
        LineRun(lines[cuts[k] : cuts[k + 1]], block.copies[cuts[k] : cuts[k + 1]])
        for k in range(len(cuts) - 1)
    ]
