// The lines of one input file, held as entries of 16 bytes beside the file's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "compare/sort_lines.h"

// One line. A line of up to kInlineLimit bytes stands in the entry itself, zero-padded, with its
// length in the last byte: sorting, merging and writing such lines never go back to the text. A
// longer line keeps its first 8 bytes, its offset in the text (bytes 8 to 11) and its length
// (bytes 12 to 14, and the last byte less kLongLineTag for the bits above 24).
struct LineEntry {
  alignas(8) char bytes[16];
};

inline constexpr std::size_t kInlineLimit = 15;
inline constexpr unsigned kLongLineTag = 16;

inline bool IsInline(const LineEntry& entry) {
  return static_cast<unsigned char>(entry.bytes[15]) <= kInlineLimit;
}

inline std::uint32_t LongLineOffset(const LineEntry& entry) {
  std::uint32_t offset;
  std::memcpy(&offset, entry.bytes + 8, 4);
  return offset;
}

inline std::size_t LongLineLength(const LineEntry& entry) {
  const auto byte = [&entry](int i) {
    return std::size_t{static_cast<unsigned char>(entry.bytes[i])};
  };
  return byte(12) | byte(13) << 8 | byte(14) << 16 | (byte(15) - kLongLineTag) << 24;
}

// The line of an entry; text is the buffer that a long line's offset counts from.
inline std::string_view EntryLine(const LineEntry& entry, const char* text) {
  if (IsInline(entry)) return {entry.bytes, static_cast<std::size_t>(entry.bytes[15])};
  return {text + LongLineOffset(entry), LongLineLength(entry)};
}

struct LineList {
  std::unique_ptr<char[]> text;    // the whole file; long lines point into it
  std::vector<LineEntry> entries;  // in file order once split, rising order once sorted

  std::size_t count() const { return entries.size(); }
  std::string_view line(std::size_t i) const { return EntryLine(entries[i], text.get()); }
};

// The one order of lines: bytes as unsigned values, the first difference decides, a prefix sorts
// first. Negative, zero or positive.
int CompareLines(std::string_view a, std::string_view b);

// Splits text into lines at CR, LF and CR LF; the text ends at its first NUL byte.
std::vector<std::string_view> SplitLines(std::string_view text);

// Splits the list's text of the given size into its entries, as SplitLines splits. Raises
// std::bad_alloc for a text beyond about 3.75 GiB, which the entries cannot address.
void SplitLineList(LineList& list, std::size_t size);
