#include "compare/line_list.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "compare/line_ends.h"
#include "platform/platform.h"

namespace {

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
  const BatchCount batches = CountLineEndsInBatches(begin, bufferEnd);
  // The rest, from the batch that holds the NUL on where there is one, goes byte by byte.
  const char* const end =
      TextEnd(std::string_view(batches.stop, static_cast<std::size_t>(bufferEnd - batches.stop)));
  if (end == begin) return {begin, 0};
  const std::size_t ends = batches.ends + CountEndsBytewise(batches.stop, end);
  const char last = end[-1];
  return {end, ends + (last != '\n' && last != '\r' ? 1 : 0)};
}

// Bit i set where byte i of the 64 at block is CR or LF; none at end or beyond.
std::uint64_t BlockEndBits(const char* block, const char* end) {
  if (end - block >= 64) return LineEndBits64(block);
  std::uint64_t bits = 0;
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

}  // namespace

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
    list.entries.push_back(
        MakeEntry(line, lineSize, static_cast<std::size_t>(line - text), bufferEnd - line >= 16));
    list.longLineCount += lineSize > kInlineLimit ? 1 : 0;
  });
}
