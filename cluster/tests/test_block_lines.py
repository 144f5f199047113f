"""The lines of an input read block by block are those of the whole input, at every block size."""

import os
import random
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import block_lines  # noqa: E402


def lines_of_whole_text(data):
    """The split of a whole input as linemate makes it, one step at a time."""
    end = data.find(b"\0")
    end = len(data) if end < 0 else end
    lines, position = [], 0
    while position < end:
        stop = position
        while stop < end and data[stop] not in (0x0D, 0x0A):
            stop += 1
        lines.append(data[position:stop])
        position = stop
        if position < end and data[position] == 0x0D:
            position += 1
        if position < end and data[position] == 0x0A:
            position += 1
    return lines


def lines_by_blocks(data, block_size):
    def read_at(position, count):
        return data[position : position + count]

    split = []
    facts = []
    for start, end in block_lines.plan_blocks(len(data), block_size):
        lines, first_nul = block_lines.split_block(read_at, start, end, len(data))
        split.append(lines)
        facts.append(block_lines.BlockFacts(start, len(lines), first_nul, []))
    return [line for i in block_lines.blocks_before_text_end(facts) for line in split[i]]


def random_text(rng):
    pieces = [b"a", b"bc", b"\x82\xa0", b"\x95\x5c", b"\xb1", b" \t"]
    pieces += [b"\r", b"\n", b"\r\n", b"\n\r"]
    if rng.random() < 0.3:
        pieces.append(b"\0")
    return b"".join(rng.choice(pieces) for _ in range(rng.randrange(0, 40)))


class BlockLinesTest(unittest.TestCase):
    CASES = [
        b"",
        b"a\r\nb\r\n",
        b"a\r\nb",
        b"a\rb",
        b"a\n\nb",
        b"a\n\rb",
        b"a\r\r\nb",
        b"\r\n",
        b"\n\n",
        b"a\0b\r\nc",
        b"\0a\r\n",
        b"a\t \r\n",
        b"first\r\n" + b"x" * 50 + b"\r\nlast",
        b"ab\r\nc\0\r\nd\r\ne\0f",
    ]

    def check(self, data):
        expected = lines_of_whole_text(data)
        for block_size in range(1, len(data) + 2):
            with self.subTest(data=data, block_size=block_size):
                self.assertEqual(lines_by_blocks(data, block_size), expected)

    def test_the_split_of_linemate_at_every_block_size(self):
        for data in self.CASES:
            self.check(data)

    def test_random_texts_at_every_block_size(self):
        rng = random.Random(38)
        for _ in range(300):
            self.check(random_text(rng))

    def test_a_line_over_many_blocks_is_read_by_the_block_where_it_starts(self):
        data = b"short\r\n" + b"y" * 1000 + b"\r\nend"
        lines_in_blocks = [
            block_lines.split_block(lambda p, n: data[p : p + n], start, end, len(data))[0]
            for start, end in block_lines.plan_blocks(len(data), 10)
        ]
        self.assertEqual(lines_in_blocks[0], [b"short", b"y" * 1000])
        self.assertEqual(sum(len(lines) for lines in lines_in_blocks), 3)


if __name__ == "__main__":
    unittest.main()
