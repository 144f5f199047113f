"""A range's distinct lines with their copies: how copies are counted, classified and written."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import block_lines  # noqa: E402
import classify_range  # noqa: E402
from range_shuffle import LineRun  # noqa: E402


def texts(results):
    return [(count, b"".join(pieces)) for count, pieces in results]


class ClassifyRangeTest(unittest.TestCase):
    def test_copies_of_sorted_lines(self):
        cases = [
            ([], [], []),
            ([b"a"], [b"a"], [1]),
            ([b"", b"", b"a", b"b", b"b", b"b"], [b"", b"a", b"b"], [2, 1, 3]),
        ]
        for lines, distinct, copies in cases:
            with self.subTest(lines=lines):
                self.assertEqual(block_lines.count_copies(lines), (distinct, copies))

    def test_copies_of_a_line_in_several_runs_add_up(self):
        runs = [LineRun([b"a", b"k"], [1, 3]), LineRun([b"k"], [2]), LineRun([b"b", b"k"], [1, 1])]
        self.assertEqual(classify_range.count_side(runs), {b"a": 1, b"k": 6, b"b": 1})

    def test_the_five_results_of_a_range(self):
        first = {b"": 2, b"k": 3, b"m": 1}
        second = {b"": 1, b"k": 2, b"n": 1}
        self.assertEqual(
            texts(classify_range.classify_copies(first, second)),
            [
                (3, b"\r\nk\r\nk\r\n"),
                (1, b"m\r\n"),
                (2, b"\r\nk\r\n"),
                (1, b"k\r\n"),
                (1, b"n\r\n"),
            ],
        )

    def test_many_copies_of_a_line_are_written_in_bounded_pieces(self):
        line = b"x" * 1000
        copies = 3 * classify_range.PIECE_BYTES // 1002 + 5
        pieces = list(classify_range.surplus_copies([b"a", line], {b"a": 2, line: copies}))
        self.assertEqual(b"".join(pieces), b"a\r\n" + (line + b"\r\n") * (copies - 1))
        self.assertGreater(len(pieces), 3)
        self.assertTrue(all(len(piece) <= classify_range.PIECE_BYTES for piece in pieces))


if __name__ == "__main__":
    unittest.main()
