#!/usr/bin/env python3
"""The script a user would write instead of linemate: collections.Counter over both inputs.

    counter.py FIRST SECOND

Writes the same five result files as linemate, beside the inputs, with the same names.
"""
import collections
import os
import sys


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    data = data.split(b"\0", 1)[0]
    lines = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()  # a line end at the very end adds no empty line
    return lines


def marked(path, marker):
    head, tail = os.path.split(path)
    stem, ext = os.path.splitext(tail)
    if stem == "" or (ext == "" and tail.startswith(".")):
        stem, ext = "", tail
    return os.path.join(head, stem + marker + ext)


def write(path, lines):
    with open(path, "wb", buffering=64 * 1024) as f:
        f.writelines(line + b"\r\n" for line in lines)


def main():
    first, second = sys.argv[1], sys.argv[2]
    a = collections.Counter(read_lines(first))
    b = collections.Counter(read_lines(second))
    write(marked(first, ".duplicate"), (k for k in sorted(a) for _ in range(a[k] - 1)))
    write(marked(first, ".difference"), sorted(k for k in a if k not in b))
    write(marked(second, ".duplicate"), (k for k in sorted(b) for _ in range(b[k] - 1)))
    write(marked(second, ".difference"), sorted(k for k in b if k not in a))
    write(marked(first, ".samevalue"), sorted(k for k in a if k in b))


if __name__ == "__main__":
    main()
