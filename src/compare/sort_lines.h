// The sort of lines into rising CompareLines order.
#pragma once

#include <string_view>
#include <vector>

struct LineList;

// Sorts a list's entries. Lines hold no NUL byte (no split line does): the sort pads a line's key
// bytes with zeros, which then sort as its end.
void SortLineList(LineList& list);

// Sorts views of lines that hold no NUL byte, wherever they are stored.
void SortLines(std::vector<std::string_view>& lines);
