// The lines of one input file, held as entries of 16 bytes beside the file's own bytes.
#pragma once

#include <bit>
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

// The 8 bytes at p as a number, the first byte highest: numbers then order as the bytes do.
inline std::uint64_t BigEndianWord(const char* p) {
  std::uint64_t value;
  std::memcpy(&value, p, 8);
  if constexpr (std::endian::native == std::endian::little) {
    value = ((value & 0x00000000FFFFFFFFull) << 32) | ((value & 0xFFFFFFFF00000000ull) >> 32);
    value = ((value & 0x0000FFFF0000FFFFull) << 16) | ((value & 0xFFFF0000FFFF0000ull) >> 16);
    value = ((value & 0x00FF00FF00FF00FFull) << 8) | ((value & 0xFF00FF00FF00FF00ull) >> 8);
  }
  return value;
}

// Whether the lines of two entries are equal; lineA and lineB are their lines. Two short lines are
// equal exactly when their entries are, zero padding and length included.
inline bool SameEntryLines(const LineEntry& a, const LineEntry& b, std::string_view lineA,
                           std::string_view lineB) {
  if (IsInline(a) && IsInline(b)) return std::memcmp(a.bytes, b.bytes, 16) == 0;
  return std::memcmp(a.bytes, b.bytes, 8) == 0 && lineA == lineB;
}

int CompareLines(std::string_view a, std::string_view b);

// CompareLines of the lines of two entries, mostly decided by the entries alone.
inline int CompareEntryLines(const LineEntry& a, const LineEntry& b, std::string_view lineA,
                             std::string_view lineB) {
  const std::uint64_t headA = BigEndianWord(a.bytes);
  const std::uint64_t headB = BigEndianWord(b.bytes);
  if (headA != headB) return headA < headB ? -1 : 1;
  if (IsInline(a) && IsInline(b)) {
    // Zero padding sorts a shorter line first; the length byte at the end only breaks no tie.
    const std::uint64_t tailA = BigEndianWord(a.bytes + 8);
    const std::uint64_t tailB = BigEndianWord(b.bytes + 8);
    return tailA < tailB ? -1 : (tailA > tailB ? 1 : 0);
  }
  return CompareLines(lineA, lineB);
}

// The largest text whose offsets and lengths the entries can hold (about 3.75 GiB).
inline constexpr std::size_t kLargestText = (std::size_t{256 - kLongLineTag} << 24) - 1;

struct LineList {
  std::unique_ptr<char[]> text;    // the whole file; long lines point into it
  std::vector<LineEntry> entries;  // in file order once split, rising order once sorted
  std::size_t textSize = 0;        // the bytes of text
  std::size_t longLineCount = 0;   // the lines that do not stand in their entries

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
