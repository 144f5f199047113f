#include "compare/sort_lines.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "compare/line_list.h"

// A most-significant-byte-first radix sort of the 16-byte entries, in place (American flag sort).
// While it runs, the first 8 bytes of every entry hold the line's next 8 bytes from the depth
// reached, as one big-endian number, so each pass reads the entries alone: the text is visited
// once per 8 bytes of common prefix, and never for a line that stands in its entry. Common
// prefixes (one date at the head of every log line) cost a scan of the entries, not of the text.

namespace {

// Below this many lines an insertion sort on the keys beats another radix pass.
constexpr std::size_t kInsertionLimit = 24;
// How far ahead of its use the text of a long line is asked for when keys are loaded.
constexpr std::size_t kPrefetchDistance = 16;

std::uint64_t FromBigEndian(std::uint64_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    value = ((value & 0x00000000FFFFFFFFull) << 32) | ((value & 0xFFFFFFFF00000000ull) >> 32);
    value = ((value & 0x0000FFFF0000FFFFull) << 16) | ((value & 0xFFFF0000FFFF0000ull) >> 16);
    value = ((value & 0x00FF00FF00FF00FFull) << 8) | ((value & 0xFF00FF00FF00FF00ull) >> 8);
  }
  return value;
}

std::uint64_t Head(const LineEntry& entry) {
  std::uint64_t head;
  std::memcpy(&head, entry.bytes, 8);
  return head;
}

void SetHead(LineEntry& entry, std::uint64_t head) { std::memcpy(entry.bytes, &head, 8); }

// Where the long lines' text is: in one buffer for a list, behind views for SortLines.
struct ListText {
  const char* text;
  const char* operator()(const LineEntry& entry) const { return text + LongLineOffset(entry); }
};

struct ViewText {
  const std::string_view* views;
  const char* operator()(const LineEntry& entry) const {
    return views[LongLineOffset(entry)].data();
  }
};

// What every level of the sort shares: where long lines are, and room to distribute entries into.
template <typename Text>
struct SortContext {
  Text text;
  LineEntry* scratch;
  std::size_t scratchSize;
};

std::size_t LineSize(const LineEntry& entry) {
  return IsInline(entry) ? static_cast<std::size_t>(entry.bytes[15]) : LongLineLength(entry);
}

// The bytes of the line from position from on, for a from of 8 or more (the first 8 may be
// overwritten by a key).
template <typename Text>
std::string_view LineFrom(const LineEntry& entry, std::size_t from, const Text& text) {
  const std::size_t size = LineSize(entry);
  if (IsInline(entry)) return {entry.bytes + from, size - from};
  return {text(entry) + from, size - from};
}

// Bytes depth to depth + 7 of the line as a number, the first byte highest, zeros past the end;
// depth is 8 or more.
template <typename Text>
std::uint64_t KeyAt(const LineEntry& entry, std::size_t depth, const Text& text) {
  const std::size_t size = LineSize(entry);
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

// Sorts lines that share their first depth + 8 bytes by what follows. Their keys are overwritten
// on the way down; all of them held the same number before, which is put back afterwards.
template <typename Text>
void SortDeeper(LineEntry* entries, std::size_t count, std::size_t depth,
                const SortContext<Text>& context) {
  const std::uint64_t shared = Head(entries[0]);
  LoadKeys(entries, count, depth + 8, context.text);
  SortRange(entries, count, depth + 8, 0, context);
  for (std::size_t i = 0; i < count; ++i) SetHead(entries[i], shared);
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
    if (byteIndex == 8) {
      // Every line here is longer than depth + 8: its key's last byte was no line end.
      SortDeeper(entries, count, depth, context);
      return;
    }
    const int shift = 56 - 8 * byteIndex;
    std::size_t sizes[256] = {};
    for (std::size_t i = 0; i < count; ++i) ++sizes[(Head(entries[i]) >> shift) & 0xFF];

    const std::size_t firstByte = (Head(entries[0]) >> shift) & 0xFF;
    if (sizes[firstByte] == count) {
      if (firstByte == 0) return;  // all lines end here, so all are equal
      ++byteIndex;                 // a common byte: nothing to move
      continue;
    }

    std::size_t next[256];
    std::size_t end[256];
    std::size_t offset = 0;
    for (int b = 0; b < 256; ++b) {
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
      // American flag sort: each entry is swapped straight into its bucket, in place.
      for (int b = 0; b < 256; ++b) {
        while (next[b] < end[b]) {
          LineEntry entry = entries[next[b]];
          std::size_t target = (Head(entry) >> shift) & 0xFF;
          while (target != static_cast<std::size_t>(b)) {
            std::swap(entry, entries[next[target]++]);
            target = (Head(entry) >> shift) & 0xFF;
          }
          entries[next[b]++] = entry;
        }
      }
    }

    // Bucket 0 holds the lines that end here, all equal; the others go one byte deeper. The
    // largest is sorted by this loop, so that the recursion stays as shallow as log2(count).
    int largest = 1;
    for (int b = 2; b < 256; ++b) {
      if (sizes[b] > sizes[largest]) largest = b;
    }
    for (int b = 1; b < 256; ++b) {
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
void SortEntries(LineEntry* entries, std::size_t count, const Text& text) {
  const std::size_t scratchSize = count / 2;
  const auto scratch = std::make_unique_for_overwrite<LineEntry[]>(scratchSize);
  const SortContext<Text> context{text, scratch.get(), scratchSize};
  for (std::size_t i = 0; i < count; ++i) SetHead(entries[i], FromBigEndian(Head(entries[i])));
  SortRange(entries, count, 0, 0, context);
  for (std::size_t i = 0; i < count; ++i) SetHead(entries[i], FromBigEndian(Head(entries[i])));
}

}  // namespace

void SortLineList(LineList& list) {
  SortEntries(list.entries.data(), list.entries.size(), ListText{list.text.get()});
}

void SortLines(std::vector<std::string_view>& lines) {
  // Each view becomes a long-line entry whose offset is its index, so that the sorted entries say
  // where each view goes.
  std::vector<LineEntry> entries(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LineEntry& entry = entries[i];
    std::memset(entry.bytes, 0, 16);
    std::memcpy(entry.bytes, lines[i].data(), lines[i].size() < 8 ? lines[i].size() : 8);
    const auto index = static_cast<std::uint32_t>(i);
    const std::size_t size = lines[i].size();
    std::memcpy(entry.bytes + 8, &index, 4);
    entry.bytes[12] = static_cast<char>(size & 0xFF);
    entry.bytes[13] = static_cast<char>((size >> 8) & 0xFF);
    entry.bytes[14] = static_cast<char>((size >> 16) & 0xFF);
    entry.bytes[15] = static_cast<char>(kLongLineTag + (size >> 24));
  }
  SortEntries(entries.data(), entries.size(), ViewText{lines.data()});
  std::vector<std::string_view> sorted(lines.size());
  for (std::size_t i = 0; i < entries.size(); ++i) sorted[i] = lines[LongLineOffset(entries[i])];
  lines.swap(sorted);
}
