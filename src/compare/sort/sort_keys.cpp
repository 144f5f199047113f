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

// A small range by insertion, a larger one by std::sort.
template <typename Before>
void SortSmallRange(LineEntry* entries, std::size_t count, Before before) {
  if (count > kInsertionLimit) {
    std::sort(entries, entries + count, before);
    return;
  }
  for (std::size_t i = 1; i < count; ++i) {
    const LineEntry entry = entries[i];
    std::size_t j = i;
    for (; j > 0 && before(entry, entries[j - 1]); --j) entries[j] = entries[j - 1];
    entries[j] = entry;
  }
}

// Calls tied(begin, end) for every stretch of two or more lines whose keys are equal and hold no
// line end: only the rest of their bytes orders them. Equal keys that hold the line's end (a zero
// low byte, as no line holds a NUL) stand for equal lines.
template <typename Tied>
void ForEachTie(LineEntry* entries, std::size_t count, Tied tied) {
  for (std::size_t begin = 0; begin < count;) {
    const std::uint64_t key = Head(entries[begin]);
    std::size_t end = begin + 1;
    while (end < count && Head(entries[end]) == key) ++end;
    if (end - begin > 1 && (key & 0xFF) != 0) tied(begin, end);
    begin = end;
  }
}

// Orders lines with equal keys by the rest of their bytes, from depth + 8 on.
void SortTie(LineEntry* entries, std::size_t count, std::size_t depth, const char* text) {
  SortSmallRange(entries, count, [depth, text](const LineEntry& a, const LineEntry& b) {
    return CompareLines(LineFrom(a, depth + 8, text), LineFrom(b, depth + 8, text)) < 0;
  });
}

}  // namespace

KeyBits LoadKeys(LineEntry* entries, std::size_t count, std::size_t depth, const char* text) {
  gKeysLoaded.fetch_add(count, std::memory_order_relaxed);
  KeyBits bits;
  for (std::size_t i = 0; i < count; ++i) {
    Prefetch(entries, i, count, depth, text);
    const std::uint64_t key = KeyAt(entries[i], depth, text);
    SetHead(entries[i], key);
    AddKey(bits, key);
  }
  return bits;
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

// The keys order the range first. The lines they leave tied are read from the text, and all of
// their bytes are asked for before the first is compared: one comparison after another would
// wait for each line's memory in turn.
void SortByComparison(LineEntry* entries, std::size_t count, std::size_t depth, const char* text) {
  SortSmallRange(entries, count,
                 [](const LineEntry& a, const LineEntry& b) { return Head(a) < Head(b); });
  bool tied = false;
  ForEachTie(entries, count, [&](std::size_t begin, std::size_t end) {
    tied = true;
    for (std::size_t i = begin; i < end; ++i) {
      if (!IsInline(entries[i])) {
        __builtin_prefetch(text + LongLineOffset(entries[i]) + depth + 8);
      }
    }
  });
  if (!tied) return;
  ForEachTie(entries, count, [&](std::size_t begin, std::size_t end) {
    SortTie(entries + begin, end - begin, depth, text);
  });
}

std::size_t SortKeysLoaded() { return gKeysLoaded.load(); }
