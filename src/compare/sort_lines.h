// The sort of a line list into rising CompareLines order.
#pragma once

#include <string_view>
#include <vector>

// Sorts lines into rising CompareLines order. Lines must not hold a NUL byte (no split line does):
// the sort pads a short line's key bytes with zeros, which then sort as its end.
void SortLines(std::vector<std::string_view>& lines);
