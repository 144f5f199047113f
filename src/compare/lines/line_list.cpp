#include "compare/lines/line_list.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "base/progress.h"
#include "base/run_failure.h"
#include "base/worker_pool.h"
#include "compare/lines/line_ends.h"
#include "platform/platform.h"

namespace {

// The smallest piece of a split whose lines may have to stop at a chunk.
constexpr std::size_t kSmallestLimitedPiece = 4096;

// The number of line ends in text before end, counted one byte at a time.
std::size_t CountEndsBytewise(const char* p, const char* end) {
  std::size_t ends = 0;
  for (; p < end; ++p) {
    if (IsLineEnd(p, end)) ++ends;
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
  return {end, ends + (IsLineEnd(end - 1, end) ? 0 : 1)};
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

// Where the first line end at or after from, and before limit, leaves off; null where none is
// there.
const char* CutAfterLineEnd(const char* from, const char* limit, const char* bufferEnd) {
  for (const char* p = from; p < limit; ++p) {
    if (IsLineEnd(p, bufferEnd)) return p + 1;
  }
  return nullptr;
}

// One stretch of the text, split by one task. The text is cut into pieces of kSplitPiece bytes
// (smaller where the lines may have to stop at a chunk);
// a chunk begins at the first line end of its piece (the first chunk at the text's start) and
// runs to the first line end after the piece, so that every line belongs to exactly one chunk.
// A piece without a line end has no chunk: the one before runs through it.
struct SplitChunk {
  const char* begin = nullptr;    // null for a piece without a chunk
  const char* end = nullptr;      // of the chunk's bytes
  const char* textEnd = nullptr;  // its first NUL byte, or end
  std::size_t lines = 0;          // before textEnd
  std::size_t first = 0;          // the number of the lines in the chunks before it
  std::size_t longLines = 0;
};

void CountChunk(SplitChunk& chunk, std::size_t piece, std::size_t pieces, std::size_t pieceBytes,
                const char* text, const char* bufferEnd) {
  const char* const pieceBegin = text + piece * pieceBytes;
  const char* const pieceEnd = piece + 1 == pieces ? bufferEnd : pieceBegin + pieceBytes;
  chunk.begin = piece == 0 ? text : CutAfterLineEnd(pieceBegin, pieceEnd, bufferEnd);
  if (chunk.begin == nullptr) return;
  const char* const cut = CutAfterLineEnd(pieceEnd, bufferEnd, bufferEnd);
  chunk.end = cut != nullptr ? cut : bufferEnd;
  const CountedText counted = CountTextLines(chunk.begin, chunk.end);
  chunk.textEnd = counted.end;
  chunk.lines = counted.lines;
}

// The chunks up to the one that holds the text's first NUL, each told where its lines begin
// among all; returns the number of lines.
std::size_t NumberChunks(std::vector<SplitChunk>& chunks) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    SplitChunk& chunk = chunks[i];
    if (chunk.begin == nullptr) continue;
    chunk.first = lines;
    lines += chunk.lines;
    if (chunk.textEnd != chunk.end) {
      chunks.resize(i + 1);  // the text ends in this chunk
      break;
    }
  }
  return lines;
}

// Drops the chunks after the last one that ends within maxLines lines, keeping the first in any
// case; returns the lines kept and sets textSize to where the kept chunks end.
std::size_t KeepChunksWithin(std::vector<SplitChunk>& chunks, std::size_t maxLines,
                             std::size_t& textSize) {
  std::size_t keep = 0;
  std::size_t lines = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (chunks[i].begin == nullptr) continue;
    if (keep > 0 && chunks[i].first + chunks[i].lines > maxLines) break;
    keep = i + 1;
    lines = chunks[i].first + chunks[i].lines;
  }
  chunks.resize(keep);
  textSize = static_cast<std::size_t>(chunks.back().end - chunks.front().begin);
  return lines;
}

// SplitLinePrefix, which counts the bytes split as work of the reading where countsAsReading
// says so.
std::size_t SplitLines(LineList& list, std::size_t size, std::size_t maxLines,
                       bool countsAsReading) {
  list.entries = LineEntries();
  list.textSize = size;
  list.longLineCount = 0;
  if (size == 0) return 0;
  if (size > kLargestText) throw MemoryFailure();
  // The NUL ends a last line longer than its entry can tell.
  std::memset(list.text.get() + size, 0, kTextSlack);
  const char* const text = list.text.get();
  const char* const bufferEnd = text + size;
  // Counting first lets the entries be allocated once, at their final size: growing them would
  // touch every page several times. Where the lines may have to stop at a chunk, a chunk holds
  // (of a byte a line) a small share of them. One thread goes through the chunks in turn, which
  // lets the progress line move as they are split.
  const bool limited = maxLines != std::numeric_limits<std::size_t>::max();
  const std::size_t pieceBytes =
      limited ? std::clamp<std::size_t>(maxLines / 8, kSmallestLimitedPiece, kSplitPiece)
              : kSplitPiece;
  const std::size_t pieces = (size + pieceBytes - 1) / pieceBytes;
  std::vector<SplitChunk> chunks(pieces);
  ForEachPiece(pieces, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      CountChunk(chunks[i], i, pieces, pieceBytes, text, bufferEnd);
    }
  });
  std::size_t count = NumberChunks(chunks);
  if (count > maxLines) count = KeepChunksWithin(chunks, maxLines, list.textSize);
  if (count == 0) return list.textSize;
  list.entries.resize(count);
  platform::AskForLargePages(list.entries.data(), count * sizeof(LineEntry));
  LineEntry* const entries = list.entries.data();
  ForEachPiece(chunks.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      SplitChunk& chunk = chunks[i];
      if (chunk.begin == nullptr) continue;
      // Locals, so that they stay in registers: the entries' bytes may alias anything else.
      LineEntry* next = entries + chunk.first;
      std::size_t longLines = 0;
      ForEachLine(chunk.begin, chunk.textEnd, [&](const char* line, std::size_t lineSize) {
        *next++ = MakeEntry(line, lineSize, static_cast<std::size_t>(line - text),
                            bufferEnd - line >= 16);
        longLines += lineSize > kInlineLimit ? 1 : 0;
      });
      chunk.longLines = longLines;
      if (countsAsReading) {
        AddProgress(ProgressPhase::kReading, static_cast<std::size_t>(chunk.end - chunk.begin));
      }
    }
  });
  for (const SplitChunk& chunk : chunks) list.longLineCount += chunk.longLines;
  return list.textSize;
}

}  // namespace

void SplitLineList(LineList& list, std::size_t size) {
  SplitLines(list, size, std::numeric_limits<std::size_t>::max(), true);
}

std::size_t SplitLinePrefix(LineList& list, std::size_t size, std::size_t maxLines) {
  return SplitLines(list, size, maxLines, false);
}
