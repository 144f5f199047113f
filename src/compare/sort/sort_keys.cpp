#include "compare/sort/sort_keys.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "compare/sort/distribute_entries.h"

namespace {

// Below this many lines an insertion sort on the keys beats std::sort.
constexpr std::size_t kInsertionLimit = 16;
// How far ahead of its use the text of a long line is asked for.
constexpr std::size_t kKeyPrefetchLines = 16;

std::atomic<std::size_t> gKeysLoaded{0};

// Bytes depth to depth + 7 of the line as a number, the first byte highest, zeros past the end;
// depth is 8 or more.
std::uint64_t KeyAt(const LineEntry& entry, std::size_t depth, const char* text) {
  const std::string_view bytes = EntryLineWord(entry, depth, text);
  if (bytes.empty()) return 0;
  std::uint64_t word = 0;
  std::memcpy(&word, bytes.data(), bytes.size());
  return FromBigEndian(word);
}

void Prefetch(const LineEntry* entries, std::size_t i, std::size_t count, std::size_t depth,
              const char* text) {
  if (i + kKeyPrefetchLines < count && !IsInline(entries[i + kKeyPrefetchLines])) {
    __builtin_prefetch(text + LongLineOffset(entries[i + kKeyPrefetchLines]) + depth);
  }
}

// Lines with equal keys at depth are equal when the key holds the line's end (a zero low byte, as
// no line holds a NUL), and otherwise ordered by the rest of their bytes.
bool Before(const LineEntry& a, const LineEntry& b, std::size_t depth, const char* text) {
  const std::uint64_t keyA = Head(a);
  const std::uint64_t keyB = Head(b);
  if (keyA != keyB) return keyA < keyB;
  if ((keyA & 0xFF) == 0) return false;
  return CompareLines(LineFrom(a, depth + 8, text), LineFrom(b, depth + 8, text)) < 0;
}

void InsertionSort(LineEntry* entries, std::size_t count, std::size_t depth, const char* text) {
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

}  // namespace

void LoadKeys(LineEntry* entries, std::size_t count, std::size_t depth, const char* text) {
  gKeysLoaded.fetch_add(count, std::memory_order_relaxed);
  for (std::size_t i = 0; i < count; ++i) {
    Prefetch(entries, i, count, depth, text);
    SetHead(entries[i], KeyAt(entries[i], depth, text));
  }
}

bool AllEqualToFirst(const LineEntry* entries, std::size_t count, std::size_t depth,
                     const char* text) {
  const std::string_view rest = LineFrom(entries[0], depth + 8, text);
  for (std::size_t i = 1; i < count; ++i) {
    Prefetch(entries, i, count, depth + 8, text);
    if (LineFrom(entries[i], depth + 8, text) != rest) {
      return false;
    }
  }
  return true;
}

void SortByComparison(LineEntry* entries, std::size_t count, std::size_t depth, const char* text) {
  if (count <= kInsertionLimit) {
    InsertionSort(entries, count, depth, text);
    return;
  }
  std::sort(entries, entries + count,
            [&](const LineEntry& a, const LineEntry& b) { return Before(a, b, depth, text); });
}

std::size_t SortKeysLoaded() { return gKeysLoaded.load(); }
