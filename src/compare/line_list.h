// The lines of one input file, held as views into the file's own bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "compare/sort_lines.h"

struct LineList {
  std::unique_ptr<char[]> text;         // the whole file; every line points into it
  std::vector<std::string_view> lines;  // in file order once split, rising order once sorted

  std::size_t count() const { return lines.size(); }
  std::string_view line(std::size_t i) const { return lines[i]; }
};

// The one order of lines: bytes as unsigned values, the first difference decides, a prefix sorts
// first. Negative, zero or positive.
int CompareLines(std::string_view a, std::string_view b);

// Splits text into lines at CR, LF and CR LF; the text ends at its first NUL byte.
std::vector<std::string_view> SplitLines(std::string_view text);
