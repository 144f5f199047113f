// The keys of the sort: the first 8 bytes of an entry hold the line's next 8 bytes from the depth
// reached, as one big-endian number. The key in an entry and the bits of a range's keys, loading
// them from the text, and comparing lines by them and by what follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "compare/lines/line_entry.h"
#include "compare/sort/repeat_marks.h"

// The key that the sort keeps in an entry's first 8 bytes while it runs.
inline std::uint64_t Head(const LineEntry& entry) {
  std::uint64_t head;
  std::memcpy(&head, entry.bytes, 8);
  return head;
}

inline void SetHead(LineEntry& entry, std::uint64_t head) { std::memcpy(entry.bytes, &head, 8); }

// The bits that some key of a range has set, and those that every key has: the keys differ in
// the bits where the two differ.
struct KeyBits {
  std::uint64_t any = 0;
  std::uint64_t every = ~std::uint64_t{0};
};

inline void AddKey(KeyBits& bits, std::uint64_t key) {
  bits.any |= key;
  bits.every &= key;
}

inline void AddKeyBits(KeyBits& bits, const KeyBits& more) {
  bits.any |= more.any;
  bits.every &= more.every;
}

inline std::uint64_t DifferingBits(const KeyBits& bits) { return bits.any ^ bits.every; }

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

// How many keys the sorts have read from the text of lines so far, for the tests.
std::size_t SortKeysLoaded();

// Sorts a small range of lines that share their first depth bytes by comparing them, and marks
// its repeats.
void SortByComparison(LineEntry* entries, std::size_t count, std::size_t depth, const char* text,
                      const RepeatMarks& marks);
