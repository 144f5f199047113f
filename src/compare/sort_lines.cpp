#include "compare/sort_lines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "compare/line_list.h"
#include "platform/platform.h"

// A most-significant-byte-first radix sort of the 16-byte entries, in place (American flag sort).
// While it runs, the first 8 bytes of every entry hold the line's next 8 bytes from the depth
// reached, as one big-endian number, so each pass reads the entries alone: the text is visited
// once per 8 bytes of common prefix, and never for a line that stands in its entry. Common
// prefixes (one date at the head of every log line) cost a scan of the entries, not of the text.

namespace {

// Below this many lines an insertion sort on the keys beats everything else, and below the
// second a comparison sort beats a radix pass, whose cost begins with its 256 buckets.
constexpr std::size_t kInsertionLimit = 16;
constexpr std::size_t kComparisonLimit = 64;
// From this many lines on, two bytes are distributed per round trip through the scratch.
constexpr std::size_t kTwoByteMinimum = 1 << 15;
// How far ahead of its use the text of a long line is asked for when keys are loaded.
constexpr std::size_t kPrefetchDistance = 16;

std::uint64_t Head(const LineEntry& entry) {
  std::uint64_t head;
  std::memcpy(&head, entry.bytes, 8);
  return head;
}

void SetHead(LineEntry& entry, std::uint64_t head) { std::memcpy(entry.bytes, &head, 8); }

// Where the long lines' text is: in the list's buffer.
struct ListText {
  const char* text;
  const char* operator()(const LineEntry& entry) const { return text + LongLineOffset(entry); }
};

// What every level of the sort shares: where long lines are, and room to distribute entries into.
template <typename Text>
struct SortContext {
  Text text;
  LineEntry* scratch;
  std::size_t scratchSize;
};

// The bytes of the line from position from on, for a from of 8 or more (the first 8 may be
// overwritten by a key).
template <typename Text>
std::string_view LineFrom(const LineEntry& entry, std::size_t from, const Text& text) {
  const std::size_t size = EntryLineSize(entry);
  if (IsInline(entry)) return {entry.bytes + from, size - from};
  return {text(entry) + from, size - from};
}

// Bytes depth to depth + 7 of the line as a number, the first byte highest, zeros past the end;
// depth is 8 or more.
template <typename Text>
std::uint64_t KeyAt(const LineEntry& entry, std::size_t depth, const Text& text) {
  const std::size_t size = EntryLineSize(entry);
  if (size <= depth) return 0;
  const char* bytes = IsInline(entry) ? entry.bytes : text(entry);
  std::uint64_t word = 0;
  std::memcpy(&word, bytes + depth, size - depth >= 8 ? 8 : size - depth);
  return FromBigEndian(word);
}

template <typename Text>
void LoadKeys(LineEntry* entries, std::size_t count, std::size_t depth, const Text& text) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kPrefetchDistance < count && !IsInline(entries[i + kPrefetchDistance])) {
      __builtin_prefetch(text(entries[i + kPrefetchDistance]) + depth);
    }
    SetHead(entries[i], KeyAt(entries[i], depth, text));
  }
}

// Lines with equal keys at depth are equal when the key holds the line's end (a zero low byte, as
// no line holds a NUL), and otherwise ordered by the rest of their bytes.
template <typename Text>
bool Before(const LineEntry& a, const LineEntry& b, std::size_t depth, const Text& text) {
  const std::uint64_t keyA = Head(a);
  const std::uint64_t keyB = Head(b);
  if (keyA != keyB) return keyA < keyB;
  if ((keyA & 0xFF) == 0) return false;
  return CompareLines(LineFrom(a, depth + 8, text), LineFrom(b, depth + 8, text)) < 0;
}

template <typename Text>
void InsertionSort(LineEntry* entries, std::size_t count, std::size_t depth, const Text& text) {
  for (std::size_t i = 1; i < count; ++i) {
    const LineEntry entry = entries[i];
    std::size_t j = i;
    while (j > 0 && Before(entry, entries[j - 1], depth, text)) {
      entries[j] = entries[j - 1];
      --j;
    }
    entries[j] = entry;
  }
}

template <typename Text>
void SortRange(LineEntry* entries, std::size_t count, std::size_t depth, int byteIndex,
               const SortContext<Text>& context);

// Sorts lines that share their first 8 bytes by what follows. Their keys are overwritten on the
// way down; all of them held the same number before, which is put back afterwards.
template <typename Text>
void SortDeeper(LineEntry* entries, std::size_t count, std::size_t depth,
                const SortContext<Text>& context) {
  const std::uint64_t shared = Head(entries[0]);
  LoadKeys(entries, count, depth + 8, context.text);
  SortRange(entries, count, depth + 8, 0, context);
  for (std::size_t i = 0; i < count; ++i) SetHead(entries[i], shared);
}

// Distributes lines that share their first depth + byteIndex bytes by the next two bytes: out to
// the scratch by the first of them, counting the pairs on the way, and back by the second. Each
// entry crosses memory twice for two bytes, where a byte at a time would read it five times. sizes
// counts the first byte; byteIndex is at most 6, so that both bytes stand in the key.
template <typename Text>
void SortTwoBytes(LineEntry* entries, std::size_t count, std::size_t depth, int byteIndex,
                  const std::size_t (&sizes)[256], const SortContext<Text>& context) {
  const int shift = 56 - 8 * byteIndex;
  std::vector<std::uint32_t> pairs(256 * 256);
  std::size_t next[256];
  std::size_t offset = 0;
  for (int b = 0; b < 256; ++b) {
    next[b] = offset;
    offset += sizes[b];
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t key = Head(entries[i]);
    context.scratch[next[(key >> shift) & 0xFF]++] = entries[i];
    ++pairs[(key >> (shift - 8)) & 0xFFFF];
  }

  std::size_t start = 0;
  for (int b = 0; b < 256; ++b) {
    const LineEntry* from = context.scratch + start;
    LineEntry* to = entries + start;
    if (b == 0) {
      std::memcpy(to, from, sizes[0] * sizeof(LineEntry));  // ended lines, all equal
    } else if (sizes[b] > 0) {
      offset = 0;
      for (int c = 0; c < 256; ++c) {
        next[c] = offset;
        offset += pairs[256 * b + c];
      }
      for (std::size_t i = 0; i < sizes[b]; ++i) {
        to[next[(Head(from[i]) >> (shift - 8)) & 0xFF]++] = from[i];
      }
    }
    start += sizes[b];
  }

  // The scratch is free again for the sorts of the pairs' ranges.
  start = sizes[0];
  for (int b = 1; b < 256; ++b) {
    std::size_t at = start + pairs[256 * b];  // lines that end after the first byte are equal
    for (int c = 1; c < 256; ++c) {
      const std::size_t size = pairs[256 * b + c];
      if (size > 1) SortRange(entries + at, size, depth, byteIndex + 2, context);
      at += size;
    }
    start += sizes[b];
  }
}

// Sorts lines that share their first depth + byteIndex bytes; keys hold bytes depth to depth + 7.
template <typename Text>
void SortRange(LineEntry* entries, std::size_t count, std::size_t depth, int byteIndex,
               const SortContext<Text>& context) {
  while (true) {
    if (count <= kInsertionLimit) {
      InsertionSort(entries, count, depth, context.text);
      return;
    }
    if (count <= kComparisonLimit) {
      std::sort(entries, entries + count, [&](const LineEntry& a, const LineEntry& b) {
        return Before(a, b, depth, context.text);
      });
      return;
    }
    if (byteIndex == 8) {
      // Every line here is longer than depth + 8: its key's last byte was no line end. Below the
      // first 8 bytes the keys need not be put back (SortDeeper restores them all), so the loop
      // goes on in place, however long the common prefix.
      if (depth == 0) {
        SortDeeper(entries, count, depth, context);
        return;
      }
      depth += 8;
      byteIndex = 0;
      LoadKeys(entries, count, depth, context.text);
      continue;
    }
    const int shift = 56 - 8 * byteIndex;
    std::size_t sizes[256] = {};
    // The loops over the buckets run from the lowest byte seen to the highest: lines of digits or
    // letters use a few dozen of the 256. The same pass finds the bytes in which the keys differ,
    // so that a common prefix (one date at the head of every log line) costs no pass of its own.
    std::size_t low = 255;
    std::size_t high = 0;
    const std::uint64_t firstKey = Head(entries[0]);
    std::uint64_t differing = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t key = Head(entries[i]);
      const std::size_t byte = (key >> shift) & 0xFF;
      ++sizes[byte];
      low = std::min(low, byte);
      high = std::max(high, byte);
      differing |= key ^ firstKey;
    }

    if (low == high) {
      // One byte for all, and often the head of a longer common prefix, whose end differing shows.
      if (differing == 0 && (firstKey & 0xFF) == 0) return;  // equal lines that end in the key
      byteIndex = differing == 0 ? 8 : std::countl_zero(differing) / 8;
      continue;
    }

    // Every range that SortTwoBytes hands down is at most half of this one when no byte holds
    // more than half, which keeps the recursion as shallow as log2(count).
    const std::size_t largestSize = *std::max_element(sizes + low, sizes + high + 1);
    if (byteIndex <= 6 && count >= kTwoByteMinimum && count <= context.scratchSize &&
        largestSize <= count / 2) {
      SortTwoBytes(entries, count, depth, byteIndex, sizes, context);
      return;
    }

    std::size_t next[256];
    std::size_t end[256];
    std::size_t offset = 0;
    for (std::size_t b = low; b <= high; ++b) {
      next[b] = offset;
      offset += sizes[b];
      end[b] = offset;
    }
    if (count <= context.scratchSize) {
      // Moving every entry once into the scratch and back costs less than swapping in place,
      // whose every swap waits for the one before it.
      for (std::size_t i = 0; i < count; ++i) {
        context.scratch[next[(Head(entries[i]) >> shift) & 0xFF]++] = entries[i];
      }
      std::memcpy(entries, context.scratch, count * sizeof(LineEntry));
    } else {
      // American flag sort: each entry is swapped straight into its bucket, in place. Four
      // entries of a bucket are sent on their way at once, so that the waits for the places they
      // go to overlap instead of following one another.
      for (std::size_t b = low; b <= high; ++b) {
        while (next[b] < end[b]) {
          const std::size_t first = next[b];
          const std::size_t last = std::min(first + 4, end[b]);
          for (std::size_t i = first; i < last; ++i) {
            const std::size_t target = (Head(entries[i]) >> shift) & 0xFF;
            if (target != b) std::swap(entries[i], entries[next[target]++]);
          }
          while (next[b] < end[b] && ((Head(entries[next[b]]) >> shift) & 0xFF) == b) {
            ++next[b];
          }
        }
      }
    }

    // Bucket 0 holds the lines that end here, all equal; the others go one byte deeper. The
    // largest is sorted by this loop, so that the recursion stays as shallow as log2(count).
    std::size_t largest = std::max<std::size_t>(low, 1);
    for (std::size_t b = largest + 1; b <= high; ++b) {
      if (sizes[b] > sizes[largest]) largest = b;
    }
    for (std::size_t b = std::max<std::size_t>(low, 1); b <= high; ++b) {
      if (b != largest && sizes[b] > 1) {
        SortRange(entries + end[b] - sizes[b], sizes[b], depth, byteIndex + 1, context);
      }
    }
    entries += end[largest] - sizes[largest];
    count = sizes[largest];
    ++byteIndex;
  }
}

// Keys at depth 0 are the entry's own first 8 bytes, read as a number; afterwards they go back.
// The scratch holds half the entries: only the first pass over a list, when it is larger, works
// in place, and the list with its scratch stays within 24 bytes a line.
template <typename Text>
void SortEntries(LineEntry* entries, std::size_t count, const Text& text, LineEntry* scratch,
                 std::size_t scratchSize) {
  const SortContext<Text> context{text, scratch, scratchSize};
  for (std::size_t i = 0; i < count; ++i) SetHead(entries[i], FromBigEndian(Head(entries[i])));
  SortRange(entries, count, 0, 0, context);
  for (std::size_t i = 0; i < count; ++i) SetHead(entries[i], FromBigEndian(Head(entries[i])));
}

// The shared scratch, grown to hold size entries when it holds fewer.
LineEntry* GrowScratch(SortScratch& scratch, std::size_t size) {
  if (scratch.size < size) {
    scratch.entries.reset();  // before the new one, so that both are never held at once
    scratch.size = 0;
    scratch.entries = std::make_unique_for_overwrite<LineEntry[]>(size);
    scratch.size = size;
    platform::AskForLargePages(scratch.entries.get(), size * sizeof(LineEntry));
  }
  return scratch.entries.get();
}

}  // namespace

void SortLineList(LineList& list, SortScratch& scratch) {
  const std::size_t count = list.entries.size();
  const std::size_t scratchSize = count / 2;
  LineEntry* room = nullptr;
  if (list.longLineCount == 0 && list.textSize / sizeof(LineEntry) >= scratchSize &&
      reinterpret_cast<std::uintptr_t>(list.text.get()) % alignof(LineEntry) == 0) {
    // Every line stands in its entry, so the text is no longer needed: its memory, already in
    // place, serves as the scratch and spares the first touch of fresh memory.
    room = reinterpret_cast<LineEntry*>(list.text.get());
  } else {
    room = GrowScratch(scratch, scratchSize);
  }
  SortEntries(list.entries.data(), count, ListText{list.text.get()}, room, scratchSize);
}
