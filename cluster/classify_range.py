"""One range of lines classified into its part of each of the five results.

Each side's runs are joined and sorted (the runs are sorted already, which the sort finds and
merges), and the walk of both sorted lists is done with set tests over the distinct lines, which
keep the lists' order. The first copy of a line, the empty line too, is the line itself; only the
further copies are its duplicates.
"""

from dataclasses import dataclass
from itertools import chain, islice

import fsspec

# The five results in the order of their counts in the summary (see `result_files.RESULTS`).
FIRST_DUPLICATES, FIRST_DIFFERENCES, SAME_VALUES, SECOND_DUPLICATES, SECOND_DIFFERENCES = range(5)


@dataclass
class RangeCounts:
    """What one range wrote: the number of lines and of bytes of each of its five parts."""

    lines: list
    bytes: list


def sorted_side(runs):
    lines = list(chain.from_iterable(run.lines for run in runs))
    lines.sort()
    return lines


def split_repeats(lines):
    """A sorted list split into its distinct lines and the surplus copies, both in order."""
    if not lines:
        return [], []
    distinct = [lines[0]]
    distinct += [line for before, line in zip(lines, islice(lines, 1, None)) if line != before]
    repeats = [line for before, line in zip(lines, islice(lines, 1, None)) if line == before]
    return distinct, repeats


def classify_lines(first_lines, second_lines):
    """The five results of two sorted lists, in the order of the constants above."""
    first_distinct, first_repeats = split_repeats(first_lines)
    second_distinct, second_repeats = split_repeats(second_lines)
    second_set = set(second_distinct)
    first_set = set(first_distinct)
    return [
        first_repeats,
        [line for line in first_distinct if line not in second_set],
        [line for line in first_distinct if line in second_set],
        second_repeats,
        [line for line in second_distinct if line not in first_set],
    ]


def text_of_lines(lines):
    return b"\r\n".join(lines) + b"\r\n" if lines else b""


def classify_range(first_runs, second_runs, part_urls):
    """Classifies one range and writes its five parts to `part_urls`; a rerun rewrites them."""
    results = classify_lines(sorted_side(first_runs), sorted_side(second_runs))
    counts = RangeCounts([], [])
    for lines, url in zip(results, part_urls):
        text = text_of_lines(lines)
        with fsspec.open(url, "wb") as stream:
            stream.write(text)
        counts.lines.append(len(lines))
        counts.bytes.append(len(text))
    return counts
