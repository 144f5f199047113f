// The 16-byte entry that stands for one line in a list: how a line is put into one, read back
// from one, and compared through one. The split, the sort and the merge all go through here.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "compare/plan/memory_plan.h"

// A line of up to kInlineLimit bytes stands in the entry itself, zero-padded, with its length in
// the last byte: sorting, merging and writing such lines never go back to the text. A longer line
// keeps its first 8 bytes, its offset in the text (bytes 8 to 12, 40 bits) and its length (bytes
// 13 and 14, and the last byte less kLongLineTag for the bits above 16). A length of
// kLongLengthMark or more is held as kLongLengthMark: such a line runs on to the first CR, LF or
// NUL from there, and the NUL that the split puts past the text ends the last line.
struct LineEntry {
  alignas(8) char bytes[16];
};
static_assert(sizeof(LineEntry) == kEntryBytes, "the memory plan counts entries of this size");

inline constexpr std::size_t kInlineLimit = 15;
inline constexpr unsigned kLongLineTag = 16;
inline constexpr int kOffsetBits = 40;

// The largest text whose offsets the entries can hold (1 TiB).
inline constexpr std::size_t kLargestText = std::size_t{1} << kOffsetBits;

// The largest length that a long line's entry holds; a line of this length or more is measured
// in the text (about 15 MiB).
inline constexpr std::size_t kLongLengthMark = (std::size_t{256 - kLongLineTag} << 16) - 1;

// A list's text buffer holds this many bytes more than its text, which the split clears: the NUL
// that ends its last line when the line's entry does not say where, and room for the sort to load
// a whole word from any byte of a line.
inline constexpr std::size_t kTextSlack = 8;

inline bool IsInline(const LineEntry& entry) {
  return static_cast<unsigned char>(entry.bytes[15]) <= kInlineLimit;
}

// The bytes of a word in the opposite order.
inline std::uint64_t ByteSwapped(std::uint64_t value) {
  value = ((value & 0x00000000FFFFFFFFull) << 32) | ((value & 0xFFFFFFFF00000000ull) >> 32);
  value = ((value & 0x0000FFFF0000FFFFull) << 16) | ((value & 0xFFFF0000FFFF0000ull) >> 16);
  return ((value & 0x00FF00FF00FF00FFull) << 8) | ((value & 0xFF00FF00FF00FF00ull) >> 8);
}

// A long line's bytes 8 to 15 as one number, byte 8 lowest, whatever the machine's byte order:
// its offset in the low 40 bits, its length and tag above.
inline std::uint64_t EntryTail(const LineEntry& entry) {
  std::uint64_t tail;
  std::memcpy(&tail, entry.bytes + 8, 8);
  return std::endian::native == std::endian::little ? tail : ByteSwapped(tail);
}

inline std::size_t LongLineOffset(const LineEntry& entry) {
  return static_cast<std::size_t>(EntryTail(entry) & ((std::uint64_t{1} << kOffsetBits) - 1));
}

// The length that a long line's entry holds: the line's own below kLongLengthMark, else that
// mark.
inline std::size_t HeldLineLength(const LineEntry& entry) {
  return static_cast<std::size_t>((EntryTail(entry) >> kOffsetBits) -
                                  (std::uint64_t{kLongLineTag} << 16));
}

inline bool EndsLine(char byte) { return byte == '\r' || byte == '\n' || byte == '\0'; }

// The length of a line that starts at line and is at least kLongLengthMark bytes long.
inline std::size_t MeasuredLineLength(const char* line) {
  // Up to the mark no byte ends the line; strcspn stops at the NUL as well.
  return kLongLengthMark + std::strcspn(line + kLongLengthMark, "\r\n");
}

inline std::size_t LongLineLength(const LineEntry& entry, const char* text) {
  const std::size_t held = HeldLineLength(entry);
  return held < kLongLengthMark ? held : MeasuredLineLength(text + LongLineOffset(entry));
}

// The line of an entry; text is the buffer that a long line's offset counts from.
inline std::string_view EntryLine(const LineEntry& entry, const char* text) {
  if (IsInline(entry)) return {entry.bytes, static_cast<std::size_t>(entry.bytes[15])};
  return {text + LongLineOffset(entry), LongLineLength(entry, text)};
}

// A long line as far as its entry holds its length: all of it below kLongLengthMark, and never
// more than the line. For a look ahead that must not read the text.
inline std::string_view HeldLongLine(const LineEntry& entry, const char* text) {
  return {text + LongLineOffset(entry), HeldLineLength(entry)};
}

// The bytes of an entry's line from position from on, up to 8 of them: fewer only where the line
// ends before, none where it ends at from or before. A line past kLongLengthMark is read only as
// far as these bytes, so its from must not lie beyond its end.
inline std::string_view EntryLineWord(const LineEntry& entry, std::size_t from, const char* text) {
  if (IsInline(entry)) {
    const auto size = static_cast<std::size_t>(entry.bytes[15]);
    if (size <= from) return {};
    return {entry.bytes + from, std::min<std::size_t>(size - from, 8)};
  }
  const char* const line = text + LongLineOffset(entry);
  const std::size_t held = HeldLineLength(entry);
  if (held < kLongLengthMark || from + 8 <= held) [[likely]] {
    if (held <= from) return {};
    return {line + from, std::min<std::size_t>(held - from, 8)};
  }
  std::size_t n = 0;
  while (n < 8 && !EndsLine(line[from + n])) ++n;
  return {line + from, n};
}

// A word as loaded from memory, turned so that its first byte is its highest: numbers then
// order as the bytes do.
inline std::uint64_t FromBigEndian(std::uint64_t loaded) {
  return std::endian::native == std::endian::little ? ByteSwapped(loaded) : loaded;
}

// The 8 bytes at p as a number, the first byte highest.
inline std::uint64_t BigEndianWord(const char* p) {
  std::uint64_t value;
  std::memcpy(&value, p, 8);
  return FromBigEndian(value);
}

// The entry of a line that starts at line and has size bytes, offset bytes into its text. At
// least 16 bytes must be readable from line on when readable16 is set, so that a short line is
// copied in one piece and its tail cleared.
inline LineEntry MakeEntry(const char* line, std::size_t size, std::size_t offset,
                           bool readable16) {
  // Both halves are made as words and stored once: bytes stored one by one and then copied as
  // a whole entry would wait for each other.
  std::uint64_t low, high;
  if (size > kInlineLimit) {
    std::memcpy(&low, line, 8);
    // Offsets below kLargestText fit their 40 bits; SplitLineList refuses larger texts.
    high = offset | (std::min(size, kLongLengthMark) + (std::size_t{kLongLineTag} << 16))
                        << kOffsetBits;
    if constexpr (std::endian::native != std::endian::little) high = ByteSwapped(high);
  } else if (readable16) {
    std::memcpy(&low, line, 8);
    std::memcpy(&high, line + 8, 8);
    // Keeps the first n bytes of a word in memory order, whatever the machine's byte order.
    const auto keep = [](std::size_t n) {
      const std::uint64_t mask = n >= 8 ? ~0ull : (1ull << (8 * n)) - 1;
      return std::endian::native == std::endian::little ? mask : ByteSwapped(mask);
    };
    low &= keep(size);
    high &= size > 8 ? keep(size - 8) : 0;
    // The length goes into byte 15, which the line leaves zero.
    high |= std::endian::native == std::endian::little ? std::uint64_t{size} << 56 : size;
  } else {
    char bytes[16] = {};
    std::memcpy(bytes, line, size);
    bytes[15] = static_cast<char>(size);
    std::memcpy(&low, bytes, 8);
    std::memcpy(&high, bytes + 8, 8);
  }
  LineEntry entry;
  std::memcpy(entry.bytes, &low, 8);
  std::memcpy(entry.bytes + 8, &high, 8);
  return entry;
}

// The one order of lines: bytes as unsigned values, the first difference decides, a prefix sorts
// first. Negative, zero or positive.
inline int CompareLines(std::string_view a, std::string_view b) {
  // memcmp compares bytes as unsigned char, which is the order lines need.
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    const int order = std::memcmp(a.data(), b.data(), common);
    if (order != 0) return order;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// How many bytes two lines share from their start, given that they share their first from: the
// place of their first difference, or the shorter one's size. memcmp over blocks finds the block
// where they part, a byte loop the byte.
inline std::size_t SharedLength(std::string_view a, std::string_view b, std::size_t from) {
  constexpr std::size_t kBlock = 256;
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t at = from; at < common; at += kBlock) {
    const std::size_t n = std::min(kBlock, common - at);
    if (std::memcmp(a.data() + at, b.data() + at, n) != 0) {
      return static_cast<std::size_t>(
          std::mismatch(a.data() + at, a.data() + at + n, b.data() + at).first - a.data());
    }
  }
  return common;
}

// Whether the lines of two entries are equal; lineA and lineB are their lines. Two short lines are
// equal exactly when their entries are, zero padding and length included.
inline bool SameEntryLines(const LineEntry& a, const LineEntry& b, std::string_view lineA,
                           std::string_view lineB) {
  if (IsInline(a) && IsInline(b)) return std::memcmp(a.bytes, b.bytes, 16) == 0;
  return std::memcmp(a.bytes, b.bytes, 8) == 0 && lineA == lineB;
}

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
