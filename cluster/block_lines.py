"""The lines of one block of an input, read by a worker on its own.

A line belongs to the block in which it starts, and the worker of that block reads it to its end,
however many blocks it runs over. Whether a position starts a line follows from the byte before it
alone (a line starts after LF, and after a CR that no LF follows), so every block finds its first
line without asking its neighbours. What a block cannot know alone is whether an earlier block
holds a NUL, which ends the text of the whole file: each block reports the first NUL it holds, and
the driver keeps only the blocks up to the file's first (see `blocks_before_text_end`).
"""

import operator
import re
from dataclasses import dataclass, field
from itertools import chain, compress, islice

import fsspec

CR, LF, NUL = 0x0D, 0x0A, 0x00
_LINE_STOP = re.compile(rb"[\r\n\0]")

# Lines each block gives to the sample that the range boundaries are chosen from.
SAMPLE_LINES_PER_BLOCK = 256


@dataclass
class BlockLines:
    """What a worker holds of one block: its distinct lines, sorted, with the copies of each, and
    what the driver needs to know."""

    start: int
    lines: list = field(default_factory=list)
    copies: list = field(default_factory=list)
    line_count: int = 0
    first_nul: int = -1  # the file position of the block's first NUL, or -1
    sample: list = field(default_factory=list)


@dataclass
class BlockFacts:
    """The small part of a `BlockLines` that goes back to the driver."""

    start: int
    line_count: int
    first_nul: int
    sample: list


def plan_blocks(size, block_size):
    """The blocks of a file of `size` bytes, as (start, end) pairs."""
    return [(start, min(start + block_size, size)) for start in range(0, size, block_size)]


def first_line_start(data, block_start):
    """The index in `data` of the first line that starts in the block, or len(data) for none.

    `data` holds the block's bytes, preceded by the byte before the block where there is one.
    """
    if block_start == 0:
        return 0
    stop = _LINE_STOP.search(data)
    if stop is None or data[stop.start()] == NUL:
        return len(data)  # the block lies inside a line that began earlier, or the text ends
    begin = stop.start() + 1
    if data[stop.start()] == CR and begin < len(data) and data[begin] == LF:
        begin += 1
    return begin


def read_rest_of_line(read_at, position, size, chunk):
    """The bytes from `position` up to the next CR, LF or NUL, or to the end of the file."""
    pieces = []
    while position < size:
        piece = read_at(position, min(chunk, size - position))
        if not piece:
            break
        stop = _LINE_STOP.search(piece)
        if stop is not None:
            pieces.append(piece[: stop.start()])
            break
        pieces.append(piece)
        position += len(piece)
    return b"".join(pieces)


def split_block(read_at, start, end, size):
    """The lines that start in [start, end), in file order, and the block's first NUL (or -1).

    `read_at(position, count)` reads bytes of the file.
    """
    head = max(start - 1, 0)
    data = read_at(head, end - head)
    nul = data.find(b"\0", start - head)
    begin = first_line_start(data, start)
    if nul >= 0:
        text = data[begin:nul] if begin < nul else b""
    elif begin >= len(data):
        text = b""
    elif data[-1] in (CR, LF):
        text = data[begin:]
    else:
        # The block's last line runs on past its end.
        text = data[begin:] + read_rest_of_line(read_at, end, size, max(end - start, 1 << 16))
    lines = text.splitlines()
    return lines, (head + nul if nul >= 0 else -1)


def read_block(url, start, end, size):
    """Reads one block of the input at `url` (a path or any URL that fsspec reads)."""
    with fsspec.open(url, "rb") as stream:

        def read_at(position, count):
            stream.seek(position)
            return stream.read(count)

        lines, first_nul = split_block(read_at, start, end, size)
    lines.sort()
    distinct, copies = count_copies(lines)
    # Sampled from the distinct lines, since a range's work goes by them: a line repeated a
    # million times is one entry of a block, however many copies it counts.
    step = max(len(distinct) // SAMPLE_LINES_PER_BLOCK, 1)
    sample = distinct[step // 2 :: step]
    return BlockLines(start, distinct, copies, len(lines), first_nul, sample)


def count_copies(lines):
    """A sorted list as its distinct lines and the number of copies of each.

    Built from iterators of the standard library alone, which run without a step of Python for
    each line: this runs once for every line of both inputs."""
    begins_line = chain((True,), map(operator.ne, lines, islice(lines, 1, None)))
    starts = list(compress(range(len(lines)), begins_line))
    copies = list(map(operator.sub, chain(islice(starts, 1, None), (len(lines),)), starts))
    return list(map(lines.__getitem__, starts)), copies


def facts_of_block(block):
    return BlockFacts(block.start, block.line_count, block.first_nul, block.sample)


def blocks_before_text_end(facts):
    """The indexes of the blocks that lie before the file's first NUL (its own block included)."""
    nuls = [fact.first_nul for fact in facts if fact.first_nul >= 0]
    text_end = min(nuls) if nuls else None
    return [i for i, fact in enumerate(facts) if text_end is None or fact.start <= text_end]
