#include "compare/sort_lines.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "compare/line_list.h"

// A most-significant-byte-first radix sort that keeps the next eight bytes of every line beside
// it, as one big-endian number. Each pass reads only that number, so the text is touched once per
// eight bytes of common prefix instead of at every comparison, and common prefixes (such as one
// date at the head of every log line) cost a scan of the numbers, not of the text.
//
// Views and keys live in two arrays that are permuted together: the keys take 8 bytes a line for
// the duration of the sort only, on top of the 16 of the view.

namespace {

// Below this many lines an insertion sort on the keys beats another radix pass.
constexpr std::size_t kInsertionLimit = 24;
// How far ahead of its use the text of a line is asked for when keys are loaded.
constexpr std::size_t kPrefetchDistance = 16;

std::uint64_t FromBigEndian(std::uint64_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    value = ((value & 0x00000000FFFFFFFFull) << 32) | ((value & 0xFFFFFFFF00000000ull) >> 32);
    value = ((value & 0x0000FFFF0000FFFFull) << 16) | ((value & 0xFFFF0000FFFF0000ull) >> 16);
    value = ((value & 0x00FF00FF00FF00FFull) << 8) | ((value & 0xFF00FF00FF00FF00ull) >> 8);
  }
  return value;
}

// Bytes depth to depth + 7 of the line as a number, the first byte highest, zeros past the end.
std::uint64_t KeyAt(std::string_view line, std::size_t depth) {
  std::uint64_t word = 0;
  if (line.size() >= depth + 8) {
    std::memcpy(&word, line.data() + depth, 8);
  } else if (line.size() > depth) {
    std::memcpy(&word, line.data() + depth, line.size() - depth);
  }
  return FromBigEndian(word);
}

void LoadKeys(const std::string_view* lines, std::uint64_t* keys, std::size_t count,
              std::size_t depth) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kPrefetchDistance < count) {
      __builtin_prefetch(lines[i + kPrefetchDistance].data() + depth);
    }
    keys[i] = KeyAt(lines[i], depth);
  }
}

// Lines with equal keys at depth: equal when the key holds a line's end (a zero low byte, as no
// line holds a NUL), else ordered by the rest of the text.
bool Before(std::string_view a, std::uint64_t keyA, std::string_view b, std::uint64_t keyB,
            std::size_t depth) {
  if (keyA != keyB) return keyA < keyB;
  if ((keyA & 0xFF) == 0) return false;
  return CompareLines(a.substr(depth + 8), b.substr(depth + 8)) < 0;
}

void InsertionSort(std::string_view* lines, std::uint64_t* keys, std::size_t count,
                   std::size_t depth) {
  for (std::size_t i = 1; i < count; ++i) {
    const std::string_view line = lines[i];
    const std::uint64_t key = keys[i];
    std::size_t j = i;
    while (j > 0 && Before(line, key, lines[j - 1], keys[j - 1], depth)) {
      lines[j] = lines[j - 1];
      keys[j] = keys[j - 1];
      --j;
    }
    lines[j] = line;
    keys[j] = key;
  }
}

// Sorts lines that share their first depth + byteIndex bytes; keys hold bytes depth to depth + 7.
void SortRange(std::string_view* lines, std::uint64_t* keys, std::size_t count, std::size_t depth,
               int byteIndex) {
  while (true) {
    if (count <= kInsertionLimit) {
      InsertionSort(lines, keys, count, depth);
      return;
    }
    if (byteIndex == 8) {
      // Every line here is longer than depth + 8: its key's last byte was no line end.
      depth += 8;
      byteIndex = 0;
      LoadKeys(lines, keys, count, depth);
    }
    const int shift = 56 - 8 * byteIndex;
    std::size_t sizes[256] = {};
    for (std::size_t i = 0; i < count; ++i) ++sizes[(keys[i] >> shift) & 0xFF];

    const std::size_t firstByte = (keys[0] >> shift) & 0xFF;
    if (sizes[firstByte] == count) {
      if (firstByte == 0) return;  // all lines end here, so all are equal
      ++byteIndex;                 // a common byte: nothing to move
      continue;
    }

    // American flag sort: each line is swapped straight into its bucket, in place.
    std::size_t next[256];
    std::size_t end[256];
    std::size_t offset = 0;
    for (int b = 0; b < 256; ++b) {
      next[b] = offset;
      offset += sizes[b];
      end[b] = offset;
    }
    for (int b = 0; b < 256; ++b) {
      while (next[b] < end[b]) {
        std::string_view line = lines[next[b]];
        std::uint64_t key = keys[next[b]];
        std::size_t target = (key >> shift) & 0xFF;
        while (target != static_cast<std::size_t>(b)) {
          const std::size_t slot = next[target]++;
          std::swap(line, lines[slot]);
          std::swap(key, keys[slot]);
          target = (key >> shift) & 0xFF;
        }
        lines[next[b]] = line;
        keys[next[b]] = key;
        ++next[b];
      }
    }

    // Bucket 0 holds the lines that end here, all equal; the others go one byte deeper. The
    // largest is sorted by this loop, so that the recursion stays as shallow as log2(count).
    int largest = 1;
    for (int b = 2; b < 256; ++b) {
      if (sizes[b] > sizes[largest]) largest = b;
    }
    for (int b = 1; b < 256; ++b) {
      const std::size_t start = end[b] - sizes[b];
      if (b != largest && sizes[b] > 1) {
        SortRange(lines + start, keys + start, sizes[b], depth, byteIndex + 1);
      }
    }
    const std::size_t start = end[largest] - sizes[largest];
    lines += start;
    keys += start;
    count = sizes[largest];
    ++byteIndex;
  }
}

}  // namespace

void SortLines(std::vector<std::string_view>& lines) {
  if (lines.size() < 2) return;
  const auto keys = std::make_unique_for_overwrite<std::uint64_t[]>(lines.size());
  LoadKeys(lines.data(), keys.get(), lines.size(), 0);
  SortRange(lines.data(), keys.get(), lines.size(), 0, 0);
}
