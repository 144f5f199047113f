#include "compare/sort/sort_keys.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "base/worker_pool.h"

namespace {

// Below this many lines an insertion sort on the keys beats std::sort.
constexpr std::size_t kInsertionLimit = 16;
// How far ahead of its use the text of a long line is asked for. In a large range every key is a
// miss, and 16 lines ahead were too few to hide them: the loads still waited for memory.
constexpr std::size_t kKeyPrefetchLines = 64;

// SharedPrefixEnd's first window, and its largest, which stays in the cache of the first line
// while every other line is compared with it. Each window is a pass over the range, and a line
// that parts early costs little more in a large one than in a small one: memcmp stops at the
// difference. Many copies of a line of a hundred bytes then take one pass, not four.
constexpr std::size_t kFirstSharedWindow = 256;
constexpr std::size_t kLargestSharedWindow = std::size_t{1} << 20;
// The bytes of text each of SharedPrefixEnd's pieces compares at least, worth a task.
constexpr std::size_t kSharedPieceBytes = std::size_t{1} << 20;
std::atomic<std::size_t> gKeysLoaded{0};

// Bytes depth to depth + 7 of the line as a number, the first byte highest, zeros past the end;
// depth is 8 or more. A whole word is loaded and the bytes past the line's end are cleared: a copy
// of as many bytes as the line has left branches on their count, which differs from line to line.
// The word may reach past the text, into its buffer's slack.
std::uint64_t KeyAt(const LineEntry& entry, std::size_t depth, const char* text) {
  const char* from;
  std::size_t size;
  if (IsInline(entry)) {
    size = static_cast<std::size_t>(entry.bytes[15]);
    if (depth != 8) [[unlikely]] {
      // Past a prefix that all lines share: the bytes left, fewer than 8, short of the length.
      if (size <= depth) return 0;
      std::uint64_t word = 0;
      std::memcpy(&word, entry.bytes + depth, size - depth);
      return FromBigEndian(word);
    }
    from = entry.bytes + 8;  // such a line ends before 16
  } else {
    size = HeldLineLength(entry);
    if (size == kLongLengthMark && depth + 8 > size) [[unlikely]] {
      // Only the text tells where a line this long ends.
      const std::string_view bytes = EntryLineWord(entry, depth, text);
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data(), bytes.size());
      return FromBigEndian(word);
    }
    from = text + LongLineOffset(entry) + depth;
  }
  if (size <= depth) return 0;
  const std::uint64_t word = BigEndianWord(from);
  const std::size_t left = size - depth;
  return left >= 8 ? word : word & ~(~std::uint64_t{0} >> (8 * left));
}

// Asks for both ends of the word that KeyAt will load: about one word in nine spans two cache
// lines, and a second line not asked for is a full wait for memory.
void Prefetch(const LineEntry* entries, std::size_t i, std::size_t count, std::size_t depth,
              const char* text) {
  if (i + kKeyPrefetchLines < count && !IsInline(entries[i + kKeyPrefetchLines])) {
    const char* word = text + LongLineOffset(entries[i + kKeyPrefetchLines]) + depth;
    __builtin_prefetch(word);
    __builtin_prefetch(word + 7);
  }
}

// Where line parts from first in [from, to): the first byte that differs, or where one of them
// ends short of to when the other goes on; kAllLinesEqual when they are the same line or alike
// up to to. Both lines are at least from bytes long.
std::size_t PartingIn(std::string_view first, std::string_view line, std::size_t from,
                      std::size_t to) {
  const std::size_t limit = std::min({to, first.size(), line.size()});
  const std::size_t shared = SharedLength(first.substr(0, limit), line.substr(0, limit), from);
  if (shared < limit) return shared;
  if (limit == to || first.size() == line.size()) return kAllLinesEqual;
  return limit;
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

// Calls same(begin, end, key) for every stretch of two or more lines of a range ordered by its
// keys whose keys are equal. Where the key holds the line's end (a zero low byte, as no line holds
// a NUL), the lines are equal; else only the rest of their bytes orders them.
template <typename Same>
void ForEachEqualKey(const LineEntry* entries, std::size_t count, Same same) {
  for (std::size_t begin = 0; begin < count;) {
    const std::uint64_t key = Head(entries[begin]);
    std::size_t end = begin + 1;
    while (end < count && Head(entries[end]) == key) ++end;
    if (end - begin > 1) same(begin, end, key);
    begin = end;
  }
}

// Orders lines with equal keys by the rest of their bytes, from depth + 8 on, and marks those
// that are the same as the one before.
void SortTie(LineEntry* entries, std::size_t count, std::size_t depth, const char* text,
             const RepeatMarks& marks) {
  // Every comparison would otherwise go over the bytes that all of them share.
  const std::size_t from = SharedPrefixEnd(entries, count, depth + 8, text);
  if (from == kAllLinesEqual) {
    MarkRepeats(marks, entries, count);
    return;
  }
  SortSmallRange(entries, count, [from, text](const LineEntry& a, const LineEntry& b) {
    return CompareLines(LineFrom(a, from, text), LineFrom(b, from, text)) < 0;
  });
  for (std::size_t begin = 0; begin < count;) {
    const std::string_view rest = LineFrom(entries[begin], from, text);
    std::size_t end = begin + 1;
    while (end < count && LineFrom(entries[end], from, text) == rest) ++end;
    MarkRepeats(marks, entries + begin, end - begin);
    begin = end;
  }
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

std::size_t SharedPrefixEnd(const LineEntry* entries, std::size_t count, std::size_t from,
                            const char* text) {
  const std::string_view first = EntryLine(entries[0], text);
  std::size_t window = kFirstSharedWindow;
  while (true) {
    const std::size_t to = from + window;
    std::atomic<std::size_t> parting{kAllLinesEqual};
    ForEachPiece(count - 1, std::max<std::size_t>(1, kSharedPieceBytes / window),
                 [&](std::size_t begin, std::size_t end) {
                   std::size_t least = kAllLinesEqual;
                   for (std::size_t i = begin + 1; i < end + 1; ++i) {
                     Prefetch(entries, i, count, from, text);
                     least =
                         std::min(least, PartingIn(first, EntryLine(entries[i], text), from, to));
                   }
                   std::size_t seen = parting.load(std::memory_order_relaxed);
                   while (least < seen && !parting.compare_exchange_weak(seen, least)) {
                   }
                 });
    const std::size_t found = parting.load();
    // Where the first line ends within the window, every other line parts from it there or
    // before, or is the same.
    if (found != kAllLinesEqual || first.size() <= to) return found;
    from = to;
    window = std::min(2 * window, kLargestSharedWindow);
  }
}

// The keys order the range first. The lines they leave tied are read from the text, and all of
// their bytes are asked for before the first is compared, at both ends, as a line often spans
// two cache lines: one comparison after another would wait for each line's memory in turn.
void SortByComparison(LineEntry* entries, std::size_t count, std::size_t depth, const char* text,
                      const RepeatMarks& marks) {
  SortSmallRange(entries, count,
                 [](const LineEntry& a, const LineEntry& b) { return Head(a) < Head(b); });
  bool tied = false;
  ForEachEqualKey(entries, count, [&](std::size_t begin, std::size_t end, std::uint64_t key) {
    if ((key & 0xFF) == 0) {
      MarkRepeats(marks, entries + begin, end - begin);
      return;
    }
    tied = true;
    for (std::size_t i = begin; i < end; ++i) {
      if (!IsInline(entries[i])) {
        const std::string_view line = HeldLongLine(entries[i], text);
        __builtin_prefetch(line.data() + depth + 8);
        __builtin_prefetch(line.data() + line.size() - 1);
      }
    }
  });
  if (!tied) return;
  ForEachEqualKey(entries, count, [&](std::size_t begin, std::size_t end, std::uint64_t key) {
    if ((key & 0xFF) != 0) SortTie(entries + begin, end - begin, depth, text, marks);
  });
}

std::size_t SortKeysLoaded() { return gKeysLoaded.load(); }
