// Eight bytes at a time, in plain integer arithmetic, on any machine.
#include <algorithm>
#include <bit>
#include <cstring>

#include "compare/lines/line_ends.h"
#include "compare/lines/line_entry.h"

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7F;
// Words counted before a batch is checked for a NUL.
constexpr std::size_t kBatchWords = 32;

// The 8 bytes at p, the first of them lowest, whatever the machine's byte order.
std::uint64_t LoadLittleEndian(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return std::endian::native == std::endian::big ? ByteSwapped(word) : word;
}

// 0x80 in every byte of the word that equals the byte, 0 in every other (exact, no carries).
std::uint64_t BytesEqual(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ (kOnes * byte);
  return ~(((x & kLows) + kLows) | x | kLows);
}

// The number of bytes that BytesEqual marked, without a popcount instruction, which the baseline
// instruction sets lack.
std::size_t CountMarked(std::uint64_t marks) { return ((marks >> 7) * kOnes) >> 56; }

// Bit i set where byte i of the 8 at p is CR or LF.
std::uint64_t EndBits(const char* p) {
  const std::uint64_t word = LoadLittleEndian(p);
  const std::uint64_t marks = (BytesEqual(word, '\n') | BytesEqual(word, '\r')) >> 7;
  // Gathers the low bit of every byte into the top byte, the first byte lowest.
  return (marks * 0x0102040810204080ull) >> 56;
}

}  // namespace

std::uint64_t LineEndBits64(const char* block) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= EndBits(block + 8 * i) << (8 * i);
  return bits;
}

BatchCount CountLineEndsInBatches(const char* p, const char* end) {
  std::size_t ends = 0;
  while (end - p > 8) {
    const std::size_t words =
        std::min<std::size_t>(static_cast<std::size_t>(end - p - 1) / 8, kBatchWords);
    std::size_t batchEnds = 0;
    std::uint64_t nuls = 0;
    const char* q = p;
    for (std::size_t i = 0; i < words; ++i, q += 8) {
      const std::uint64_t word = LoadLittleEndian(q);
      const std::uint64_t lf = BytesEqual(word, '\n');
      const std::uint64_t cr = BytesEqual(word, '\r');
      const std::uint64_t lfAfter = (lf >> 8) | (static_cast<std::uint64_t>(q[8] == '\n') << 63);
      batchEnds += CountMarked(lf) + CountMarked(cr & ~lfAfter);
      nuls |= BytesEqual(word, 0);
    }
    if (nuls != 0) break;
    ends += batchEnds;
    p = q;
  }
  return {p, ends};
}
