// The 16-byte entry that stands for one line in a list: how a line is put into one, read back
// from one, and compared through one. The split, the sort and the merge all go through here.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A line of up to kInlineLimit bytes stands in the entry itself, zero-padded, with its length in
// the last byte: sorting, merging and writing such lines never go back to the text. A longer line
// keeps its first 8 bytes, its offset in the text (bytes 8 to 11) and its length (bytes 12 to
// 14, and the last byte less kLongLineTag for the bits above 24).
struct LineEntry {
  alignas(8) char bytes[16];
};

inline constexpr std::size_t kInlineLimit = 15;
inline constexpr unsigned kLongLineTag = 16;

// The largest text whose offsets and lengths the entries can hold (about 3.75 GiB).
inline constexpr std::size_t kLargestText = (std::size_t{256 - kLongLineTag} << 24) - 1;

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

inline std::size_t EntryLineSize(const LineEntry& entry) {
  return IsInline(entry) ? static_cast<std::size_t>(entry.bytes[15]) : LongLineLength(entry);
}

// The line of an entry; text is the buffer that a long line's offset counts from.
inline std::string_view EntryLine(const LineEntry& entry, const char* text) {
  if (IsInline(entry)) return {entry.bytes, static_cast<std::size_t>(entry.bytes[15])};
  return {text + LongLineOffset(entry), LongLineLength(entry)};
}

// The bytes of a word in the opposite order.
inline std::uint64_t ByteSwapped(std::uint64_t value) {
  value = ((value & 0x00000000FFFFFFFFull) << 32) | ((value & 0xFFFFFFFF00000000ull) >> 32);
  value = ((value & 0x0000FFFF0000FFFFull) << 16) | ((value & 0xFFFF0000FFFF0000ull) >> 16);
  return ((value & 0x00FF00FF00FF00FFull) << 8) | ((value & 0xFF00FF00FF00FF00ull) >> 8);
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
  LineEntry entry;
  if (size <= kInlineLimit) {
    if (readable16) {
      std::uint64_t low, high;
      std::memcpy(&low, line, 8);
      std::memcpy(&high, line + 8, 8);
      // Keeps the first n bytes of a word in memory order, whatever the machine's byte order.
      const auto keep = [](std::size_t n) {
        const std::uint64_t mask = n >= 8 ? ~0ull : (1ull << (8 * n)) - 1;
        return std::endian::native == std::endian::little ? mask : ByteSwapped(mask);
      };
      low &= keep(size);
      high &= size > 8 ? keep(size - 8) : 0;
      std::memcpy(entry.bytes, &low, 8);
      std::memcpy(entry.bytes + 8, &high, 8);
    } else {
      std::memset(entry.bytes, 0, 16);
      std::memcpy(entry.bytes, line, size);
    }
    entry.bytes[15] = static_cast<char>(size);
    return entry;
  }
  const auto offset32 = static_cast<std::uint32_t>(offset);
  std::memcpy(entry.bytes, line, 8);
  std::memcpy(entry.bytes + 8, &offset32, 4);
  entry.bytes[12] = static_cast<char>(size & 0xFF);
  entry.bytes[13] = static_cast<char>((size >> 8) & 0xFF);
  entry.bytes[14] = static_cast<char>((size >> 16) & 0xFF);
  entry.bytes[15] = static_cast<char>(kLongLineTag + (size >> 24));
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
