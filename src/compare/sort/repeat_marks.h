// The repeat marks: a bit for each entry of a sorted list, set on every copy of a line after the
// first, so that the merge never goes to the text for a repeat.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compare/lines/line_entry.h"

// Where the sort marks repeats: bit i for the entry first + i; none where words is null.
struct RepeatMarks {
  std::uint64_t* words = nullptr;
  const LineEntry* first = nullptr;
};

// Marks every line of a range of equal lines but its first as a repeat of the one before. Ranges
// sorted beside one another may share a word of the marks.
void MarkRepeats(const RepeatMarks& marks, const LineEntry* entries, std::size_t count);
