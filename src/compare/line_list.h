// The lines of one input file, held as entries of 16 bytes beside the file's own bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "compare/line_entry.h"

struct LineList {
  // The file's bytes, which long lines point into. Once a list whose lines all stand in their
  // entries is sorted, the sort has used it as scratch, and it holds nothing of the file.
  std::unique_ptr<char[]> text;
  std::vector<LineEntry> entries;  // in file order once split, rising order once sorted
  std::size_t textSize = 0;        // the bytes of text
  std::size_t longLineCount = 0;   // the lines that do not stand in their entries

  std::size_t count() const { return entries.size(); }
  std::string_view line(std::size_t i) const { return EntryLine(entries[i], text.get()); }
};

// Splits the list's text of the given size into the entries of its lines, in file order: each of
// CR, LF and CR LF ends a line, and the text ends at its first NUL byte. Raises std::bad_alloc
// for a text beyond about 3.75 GiB, which the entries cannot address.
void SplitLineList(LineList& list, std::size_t size);
