"""One range of lines classified into its part of each of the five results.

Each side's runs are gathered into one count of copies for each distinct line, the distinct
lines sorted, and the walk of both sorted lists is done with membership tests, which keep the
lists' order. The first copy of a line, the empty line too, is the line itself; only the further
copies are its duplicates, written from the count, so that a line repeated a million times is
held once.
"""

from dataclasses import dataclass
from itertools import compress, filterfalse, islice

import fsspec

# Bytes of copies of one repeated line joined for one write.
PIECE_BYTES = 1 << 20
# Lines joined into one piece, and pieces joined for one write.
BATCH_LINES = 4096
BATCH_PIECES = 64


@dataclass
class RangeCounts:
    """What one range wrote: the number of lines of each of its five parts."""

    lines: list


def count_side(runs):
    """The copies of each distinct line of a side's runs."""
    copies = {}
    for run in runs:
        # Most lines of a run are new to the range: they go in at once, and only the lines that
        # an earlier run holds too get their copies added one by one.
        earlier = {line: copies[line] for line in run.lines if line in copies}
        copies.update(zip(run.lines, run.copies))
        for line, count in earlier.items():
            copies[line] += count
    return copies


def ended(lines):
    """The lines with their CR LF, joined a batch at a time."""
    for begin in range(0, len(lines), BATCH_LINES):
        yield b"\r\n".join(lines[begin : begin + BATCH_LINES]) + b"\r\n"


def surplus_count(copies):
    return sum(copies.values()) - len(copies)


def surplus_copies(distinct, copies):
    """The further copies of each line, ended, a piece of at most about PIECE_BYTES at a time."""
    repeated = compress(distinct, map((1).__lt__, map(copies.__getitem__, distinct)))
    for line in repeated:
        surplus = copies[line] - 1
        record = line + b"\r\n"
        per_piece = max(PIECE_BYTES // len(record), 1)
        while surplus > 0:
            taken = min(surplus, per_piece)
            yield record * taken
            surplus -= taken


def classify_copies(first_copies, second_copies):
    """The five results of two sides as (line count, pieces of text), in the summary's order."""
    first_distinct = sorted(first_copies)
    second_distinct = sorted(second_copies)
    first_only = list(filterfalse(second_copies.__contains__, first_distinct))
    both = list(filter(second_copies.__contains__, first_distinct))
    second_only = list(filterfalse(first_copies.__contains__, second_distinct))
    return [
        (surplus_count(first_copies), surplus_copies(first_distinct, first_copies)),
        (len(first_only), ended(first_only)),
        (len(both), ended(both)),
        (surplus_count(second_copies), surplus_copies(second_distinct, second_copies)),
        (len(second_only), ended(second_only)),
    ]


def write_pieces(url, pieces):
    with fsspec.open(url, "wb") as stream:
        while batch := b"".join(islice(pieces, BATCH_PIECES)):
            stream.write(batch)


def classify_range(first_runs, second_runs, part_urls):
    """Classifies one range and writes its five parts to `part_urls`; a rerun rewrites them."""
    results = classify_copies(count_side(first_runs), count_side(second_runs))
    for (_, pieces), url in zip(results, part_urls):
        write_pieces(url, pieces)
    return RangeCounts([count for count, _ in results])
