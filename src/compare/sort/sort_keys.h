// The keys of the sort: the first 8 bytes of an entry hold the line's next 8 bytes from the depth
// reached, as one big-endian number. Loading them from the text, and comparing lines by them and
// by what follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compare/lines/line_entry.h"
#include "compare/sort/distribute_entries.h"

// The bytes of the line from position from on, for a from of 8 or more (the first 8 may be
// overwritten by a key) and no more than the line's size.
inline std::string_view LineFrom(const LineEntry& entry, std::size_t from, const char* text) {
  const std::string_view line = EntryLine(entry, text);
  return {line.data() + from, line.size() - from};
}

// Sets the keys of a range to bytes depth to depth + 7 of its lines, and gives their bits; depth
// is 8 or more, and no line is shorter.
KeyBits LoadKeys(LineEntry* entries, std::size_t count, std::size_t depth, const char* text);

// SharedPrefixEnd's answer where every line of the range is the first one.
inline constexpr std::size_t kAllLinesEqual = ~std::size_t{0};

// How far the lines of a range, which share their first from bytes, share their bytes: the first
// place from from on where some line differs from the first or ends before it, or kAllLinesEqual.
// Lines that share a long prefix (many copies of one long line, or long lines alike but for their
// tails) would otherwise be read again at every 8 bytes down to where they part. The text is
// compared in windows that double, so that lines which part soon are read little further than
// that, by all the pool's threads where the windows are large.
std::size_t SharedPrefixEnd(const LineEntry* entries, std::size_t count, std::size_t from,
                            const char* text);

// Where the sort marks repeats: bit i for the entry first + i; none where words is null.
struct RepeatMarks {
  std::uint64_t* words = nullptr;
  const LineEntry* first = nullptr;
};

// Marks every line of a range of equal lines but its first as a repeat of the one before. Ranges
// sorted beside one another may share a word of the marks.
void MarkRepeats(const RepeatMarks& marks, const LineEntry* entries, std::size_t count);

// How many keys the sorts have read from the text of lines so far, for the tests.
std::size_t SortKeysLoaded();

// Sorts a small range of lines that share their first depth bytes by comparing them, and marks
// its repeats.
void SortByComparison(LineEntry* entries, std::size_t count, std::size_t depth, const char* text,
                      const RepeatMarks& marks);
