#include "compare/line_list.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/platform.h"

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7F;

std::uint64_t LoadWord(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// (The word-at-a-time helpers serve machines without SSE2.)
// The number of bytes that BytesEqual marked, without a popcount instruction, which the baseline
// instruction sets of both targets lack.
[[maybe_unused]] std::size_t CountMarked(std::uint64_t marks) {
  return ((marks >> 7) * kOnes) >> 56;
}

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

#if defined(__SSE2__)
// Sixteen bytes at a time, with the compiler's vector types: both targets have SSE2 at least.
using Bytes16 = char __attribute__((vector_size(16)));
using Counts16 = unsigned char __attribute__((vector_size(16)));  // wraps, as counters must
using Words2 = long long __attribute__((vector_size(16)));

Bytes16 Load16(const char* p) {
  Bytes16 bytes;
  std::memcpy(&bytes, p, 16);
  return bytes;
}

Bytes16 Splat16(char byte) {
  return Bytes16{byte, byte, byte, byte, byte, byte, byte, byte,
                 byte, byte, byte, byte, byte, byte, byte, byte};
}

// Bit i set where byte i of the 16 is -1 (a comparison's true).
std::uint64_t MaskOf(Bytes16 marks) {
  return static_cast<unsigned>(__builtin_ia32_pmovmskb128(marks));
}
#endif

// The number of line ends in text before end, counted one byte at a time.
std::size_t CountEndsBytewise(const char* p, const char* end) {
  std::size_t ends = 0;
  for (; p < end; ++p) {
    if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) ++ends;
  }
  return ends;
}

// The end of the text: its first NUL byte, or the end of the buffer.
const char* TextEnd(std::string_view text) {
  const auto nul = static_cast<const char*>(std::memchr(text.data(), '\0', text.size()));
  return nul != nullptr ? nul : text.data() + text.size();
}

// Where the text from begin to bufferEnd ends (its first NUL byte, or bufferEnd), and how many
// lines it holds up to there.
struct CountedText {
  const char* end;
  std::size_t lines;
};

// Every LF ends a line, every CR not followed by LF ends one, and a last line without a line end
// is a line as well. The NUL that ends the text is looked for in the same pass over the bytes.
CountedText CountTextLines(const char* begin, const char* bufferEnd) {
  std::size_t ends = 0;
  const char* p = begin;
  const char* end = bufferEnd;
#if defined(__SSE2__)
  // Each byte adds 1 to its lane of a counter when it ends a line; the lanes are summed before
  // any of them can pass 255. Every block reads one byte beyond itself, for a CR at its end.
  const Bytes16 lf = Splat16('\n');
  const Bytes16 cr = Splat16('\r');
  const Bytes16 nul = Splat16('\0');
  while (end - p > 16) {
    const char* const batch = p;
    const std::size_t blocks =
        std::min<std::size_t>(static_cast<std::size_t>(end - p - 1) / 16, 255);
    Counts16 counts = {};
    Bytes16 nuls = {};
    for (std::size_t i = 0; i < blocks; ++i, p += 16) {
      const Bytes16 here = Load16(p);
      const Bytes16 next = Load16(p + 1);
      // A true comparison is 0xFF in its lane: subtracting it adds 1.
      counts -= std::bit_cast<Counts16>((here == lf) | ((here == cr) & ~(next == lf)));
      nuls |= here == nul;
    }
    if (MaskOf(nuls) != 0) {
      // The text ends in this batch, whose ends up to there are counted below, byte by byte.
      end = static_cast<const char*>(std::memchr(batch, '\0', static_cast<std::size_t>(p - batch)));
      p = batch;
      break;
    }
    const Words2 sums = __builtin_ia32_psadbw128(std::bit_cast<Bytes16>(counts), Bytes16{});
    ends += static_cast<std::size_t>(sums[0] + sums[1]);
  }
  if (end == bufferEnd) end = TextEnd(std::string_view(p, static_cast<std::size_t>(end - p)));
#else
  end = TextEnd(std::string_view(begin, static_cast<std::size_t>(end - begin)));
  for (; end - p > 8; p += 8) {  // one byte more than the word, for a CR at its end
    const std::uint64_t word = LittleEndian(LoadWord(p));
    const std::uint64_t lf = BytesEqual(word, '\n');
    const std::uint64_t cr = BytesEqual(word, '\r');
    const std::uint64_t lfAfter = (lf >> 8) | (static_cast<std::uint64_t>(p[8] == '\n') << 63);
    ends += CountMarked(lf) + CountMarked(cr & ~lfAfter);
  }
#endif
  if (end == begin) return {begin, 0};
  ends += CountEndsBytewise(p, end);
  const char last = end[-1];
  return {end, ends + (last != '\n' && last != '\r' ? 1 : 0)};
}

// Bit i set where byte i of the 8 at p is CR or LF.
[[maybe_unused]] std::uint64_t EndBits(const char* p) {
  const std::uint64_t word = LittleEndian(LoadWord(p));
  const std::uint64_t marks = (BytesEqual(word, '\n') | BytesEqual(word, '\r')) >> 7;
  // Gathers the low bit of every byte into the top byte, the first byte lowest.
  return (marks * 0x0102040810204080ull) >> 56;
}

// Bit i set where byte i of the 64 at block is CR or LF; none at end or beyond.
std::uint64_t BlockEndBits(const char* block, const char* end) {
  std::uint64_t bits = 0;
  if (end - block >= 64) {
#if defined(__SSE2__)
    const Bytes16 lf = Splat16('\n');
    const Bytes16 cr = Splat16('\r');
    for (int i = 0; i < 4; ++i) {
      const Bytes16 bytes = Load16(block + 16 * i);
      bits |= MaskOf((bytes == lf) | (bytes == cr)) << (16 * i);
    }
#else
    for (int i = 0; i < 8; ++i) bits |= EndBits(block + 8 * i) << (8 * i);
#endif
    return bits;
  }
  for (int i = 0; block + i < end; ++i) {
    if (block[i] == '\r' || block[i] == '\n') bits |= 1ull << i;
  }
  return bits;
}

// Calls take(begin, size) for every line of the text from begin to end, in file order. The line
// ends of 64 bytes at a time are found as one mask, so that a line costs one step of its loop.
template <typename Take>
void ForEachLine(const char* begin, const char* end, Take take) {
  const char* start = begin;
  for (const char* block = begin; block < end; block += 64) {
    for (std::uint64_t bits = BlockEndBits(block, end); bits != 0; bits &= bits - 1) {
      const char* const stop = block + std::countr_zero(bits);
      if (stop < start) continue;  // the LF of a CR LF, taken with its CR
      take(start, static_cast<std::size_t>(stop - start));
      start = stop + 1;
      if (*stop == '\r' && start < end && *start == '\n') ++start;
    }
  }
  if (start < end) take(start, static_cast<std::size_t>(end - start));
}

// Zeros the bytes of the 16 from count on.
void ClearFrom(char* bytes, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t low, high;
    std::memcpy(&low, bytes, 8);
    std::memcpy(&high, bytes + 8, 8);
    const auto keep = [](std::size_t n) { return n >= 8 ? ~0ull : (1ull << (8 * n)) - 1; };
    low &= keep(count);
    high &= count > 8 ? keep(count - 8) : 0;
    std::memcpy(bytes, &low, 8);
    std::memcpy(bytes + 8, &high, 8);
  } else {
    std::memset(bytes + count, 0, 16 - count);
  }
}

LineEntry MakeEntry(const char* line, std::size_t size, const char* text, const char* bufferEnd) {
  LineEntry entry;
  if (size <= kInlineLimit) {
    if (bufferEnd - line >= 16) {
      std::memcpy(entry.bytes, line, 16);
      ClearFrom(entry.bytes, size);
    } else {
      std::memset(entry.bytes, 0, 16);
      std::memcpy(entry.bytes, line, size);
    }
    entry.bytes[15] = static_cast<char>(size);
    return entry;
  }
  const auto offset = static_cast<std::uint32_t>(line - text);
  std::memcpy(entry.bytes, line, 8);
  std::memcpy(entry.bytes + 8, &offset, 4);
  entry.bytes[12] = static_cast<char>(size & 0xFF);
  entry.bytes[13] = static_cast<char>((size >> 8) & 0xFF);
  entry.bytes[14] = static_cast<char>((size >> 16) & 0xFF);
  entry.bytes[15] = static_cast<char>(kLongLineTag + (size >> 24));
  return entry;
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
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  const CountedText counted = CountTextLines(text.data(), text.data() + text.size());
  lines.reserve(counted.lines);
  ForEachLine(text.data(), counted.end,
              [&lines](const char* line, std::size_t size) { lines.emplace_back(line, size); });
  return lines;
}

void SplitLineList(LineList& list, std::size_t size) {
  list.entries.clear();
  list.textSize = size;
  list.longLineCount = 0;
  if (size == 0) return;
  if (size > kLargestText) throw std::bad_alloc();
  const char* const text = list.text.get();
  const char* const bufferEnd = text + size;
  // Counting first lets the entries be allocated once, at their final size: growing them would
  // touch every page several times.
  const CountedText counted = CountTextLines(text, bufferEnd);
  if (counted.lines == 0) return;
  const char* const end = counted.end;
  const std::size_t count = counted.lines;
  list.entries.reserve(count);
  platform::AskForLargePages(list.entries.data(), count * sizeof(LineEntry));
  ForEachLine(text, end, [&](const char* line, std::size_t lineSize) {
    list.entries.push_back(MakeEntry(line, lineSize, text, bufferEnd));
    list.longLineCount += lineSize > kInlineLimit ? 1 : 0;
  });
}
