#include "compare/line_list.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7F;

std::uint64_t LoadWord(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// The number of bytes that BytesEqual marked, without a popcount instruction, which the baseline
// instruction sets of both targets lack.
std::size_t CountMarked(std::uint64_t marks) { return ((marks >> 7) * kOnes) >> 56; }

// 0x80 in every byte of the word that equals the byte, 0 in every other (exact, no carries).
std::uint64_t BytesEqual(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ (kOnes * byte);
  return ~(((x & kLows) + kLows) | x | kLows);
}

// The line ends a word holds at its low end first, whatever the machine's byte order.
std::uint64_t LittleEndian(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped |= ((word >> (8 * i)) & 0xFF) << (56 - 8 * i);
    return swapped;
  }
  return word;
}

// The number of lines in text (which holds no NUL): every LF ends one, every CR not followed by
// LF ends one, and a last line without a line end is a line as well.
std::size_t CountLines(const char* begin, const char* end) {
  std::size_t ends = 0;
  const char* p = begin;
  for (; end - p > 8; p += 8) {  // one byte more than the word, for a CR at its end
    const std::uint64_t word = LittleEndian(LoadWord(p));
    const std::uint64_t lf = BytesEqual(word, '\n');
    const std::uint64_t cr = BytesEqual(word, '\r');
    const std::uint64_t lfAfter = (lf >> 8) | (static_cast<std::uint64_t>(p[8] == '\n') << 63);
    ends += CountMarked(lf) + CountMarked(cr & ~lfAfter);
  }
  for (; p < end; ++p) {
    if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) ++ends;
  }
  const char last = end[-1];
  return ends + (last != '\n' && last != '\r' ? 1 : 0);
}

// The first CR or LF at or after p, or end.
const char* FindLineEnd(const char* p, const char* end) {
  while (end - p >= 8) {
    const std::uint64_t word = LoadWord(p);
    const std::uint64_t hits = LittleEndian(BytesEqual(word, '\n') | BytesEqual(word, '\r'));
    if (hits != 0) return p + std::countr_zero(hits) / 8;
    p += 8;
  }
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

}  // namespace

int CompareLines(std::string_view a, std::string_view b) {
  // memcmp compares bytes as unsigned char, which is the order lines need.
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    const int order = std::memcmp(a.data(), b.data(), common);
    if (order != 0) return order;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  if (text.empty()) return {};
  const char* const begin = text.data();
  const char* const nul = static_cast<const char*>(std::memchr(begin, '\0', text.size()));
  const char* const end = nul != nullptr ? nul : begin + text.size();
  if (begin == end) return {};
  // Counting first lets the list be allocated once, at its final size: growing it would touch
  // every page of it several times.
  std::vector<std::string_view> lines;
  lines.reserve(CountLines(begin, end));
  const char* p = begin;
  while (p < end) {
    const char* stop = FindLineEnd(p, end);
    lines.emplace_back(p, static_cast<std::size_t>(stop - p));
    p = stop;
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
  }
  return lines;
}
