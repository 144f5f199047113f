#include "compare/sort/distribute_entries.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Where each bucket of a counted range begins, from the lowest byte seen to the highest.
void BucketStarts(const ByteCounts& counts, std::size_t (&next)[256]) {
  std::size_t offset = 0;
  for (std::size_t b = counts.low; b <= counts.high; ++b) {
    next[b] = offset;
    offset += counts.sizes[b];
  }
}

}  // namespace

// The loops over the buckets run from the lowest byte seen to the highest: lines of digits or
// letters use a few dozen of the 256. The same pass finds the bytes in which the keys differ, so
// that a common prefix (one date at the head of every log line) costs no pass of its own.
void CountBytes(const LineEntry* entries, std::size_t count, int shift, ByteCounts& counts) {
  std::fill(counts.sizes, counts.sizes + 256, std::size_t{0});
  KeyBits buckets[256];
  std::size_t low = 255;
  std::size_t high = 0;
  const std::uint64_t firstKey = Head(entries[0]);
  std::uint64_t differing = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t key = Head(entries[i]);
    const std::size_t byte = (key >> shift) & 0xFF;
    ++counts.sizes[byte];
    AddKey(buckets[byte], key);
    low = std::min(low, byte);
    high = std::max(high, byte);
    differing |= key ^ firstKey;
  }
  counts.low = low;
  counts.high = high;
  counts.firstKey = firstKey;
  counts.differing = differing;
  for (std::size_t b = low; b <= high; ++b) counts.bucketDiffering[b] = DifferingBits(buckets[b]);
}

// Moving every entry once into the scratch and back costs less than swapping in place, whose
// every swap waits for the one before it.
void DistributeThroughScratch(LineEntry* entries, std::size_t count, int shift,
                              const ByteCounts& counts, LineEntry* scratch) {
  std::size_t next[256];
  BucketStarts(counts, next);
  for (std::size_t i = 0; i < count; ++i) {
    scratch[next[(Head(entries[i]) >> shift) & 0xFF]++] = entries[i];
  }
  std::memcpy(entries, scratch, count * sizeof(LineEntry));
}

// American flag sort: each entry is swapped straight into its bucket. Four entries of a bucket
// are sent on their way at once, so that the waits for the places they go to overlap instead of
// following one another.
void DistributeInPlace(LineEntry* entries, std::size_t, int shift, const ByteCounts& counts) {
  std::size_t next[256];
  std::size_t end[256];
  BucketStarts(counts, next);
  for (std::size_t b = counts.low; b <= counts.high; ++b) end[b] = next[b] + counts.sizes[b];
  for (std::size_t b = counts.low; b <= counts.high; ++b) {
    while (next[b] < end[b]) {
      const std::size_t first = next[b];
      const std::size_t last = std::min(first + 4, end[b]);
      for (std::size_t i = first; i < last; ++i) {
        const std::size_t target = (Head(entries[i]) >> shift) & 0xFF;
        if (target != b) std::swap(entries[i], entries[next[target]++]);
      }
      while (next[b] < end[b] && ((Head(entries[next[b]]) >> shift) & 0xFF) == b) ++next[b];
    }
  }
}

// Out to the scratch by the first byte, counting the pairs on the way, and back by the second:
// each entry crosses memory twice for two bytes, where a byte at a time would read it five times.
void DistributeTwoBytes(LineEntry* entries, std::size_t count, int shift, const ByteCounts& counts,
                        LineEntry* scratch, std::uint32_t* pairs) {
  std::fill(pairs, pairs + 256 * 256, std::uint32_t{0});
  std::size_t next[256];
  BucketStarts(counts, next);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t key = Head(entries[i]);
    scratch[next[(key >> shift) & 0xFF]++] = entries[i];
    ++pairs[(key >> (shift - 8)) & 0xFFFF];
  }
  std::size_t start = 0;
  for (std::size_t b = counts.low; b <= counts.high; ++b) {
    const std::size_t size = counts.sizes[b];
    const LineEntry* from = scratch + start;
    LineEntry* to = entries + start;
    if (b == 0) {
      std::memcpy(to, from, size * sizeof(LineEntry));  // ended lines, all equal
    } else if (size > 0) {
      std::size_t offset = 0;
      for (int c = 0; c < 256; ++c) {
        next[c] = offset;
        offset += pairs[256 * b + c];
      }
      for (std::size_t i = 0; i < size; ++i) {
        to[next[(Head(from[i]) >> (shift - 8)) & 0xFF]++] = from[i];
      }
    }
    start += size;
  }
}
