// The passes of the radix sort over one range of entries: count the key bytes at one position,
// then move each entry into its bucket, through the scratch or in place, by one byte or by two.
// They read the entries alone, never the text: the first 8 bytes of each entry hold its key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compare/lines/line_entry.h"

// The key that the sort keeps in an entry's first 8 bytes while it runs.
inline std::uint64_t Head(const LineEntry& entry) {
  std::uint64_t head;
  std::memcpy(&head, entry.bytes, 8);
  return head;
}

inline void SetHead(LineEntry& entry, std::uint64_t head) { std::memcpy(entry.bytes, &head, 8); }

// The bits that some key of a range has set, and those that every key has: the keys differ in
// the bits where the two differ.
struct KeyBits {
  std::uint64_t any = 0;
  std::uint64_t every = ~std::uint64_t{0};
};

inline void AddKey(KeyBits& bits, std::uint64_t key) {
  bits.any |= key;
  bits.every &= key;
}

inline void AddKeyBits(KeyBits& bits, const KeyBits& more) {
  bits.any |= more.any;
  bits.every &= more.every;
}

inline std::uint64_t DifferingBits(const KeyBits& bits) { return bits.any ^ bits.every; }

// How many keys of a range hold each value of the byte at shift, and the lowest and highest value
// seen; differing has a bit set wherever some key differs from the first. bucketDiffering[b],
// for b from low to high, has the bits in which the keys of bucket b differ from one another: a
// bucket whose keys share their next bytes goes past them without counting them.
struct ByteCounts {
  std::size_t sizes[256];
  std::size_t low;
  std::size_t high;
  std::uint64_t firstKey;
  std::uint64_t differing;
  std::uint64_t bucketDiffering[256];
};

void CountBytes(const LineEntry* entries, std::size_t count, int shift, ByteCounts& counts);

// Each moves a counted range's entries into rising order of the byte at shift.
void DistributeThroughScratch(LineEntry* entries, std::size_t count, int shift,
                              const ByteCounts& counts, LineEntry* scratch);
void DistributeInPlace(LineEntry* entries, std::size_t count, int shift, const ByteCounts& counts);

// Moves a counted range's entries into rising order of the bytes at shift and shift - 8, and
// counts the pairs: pairs[256 * b + c] entries hold b and then c. scratch holds count entries.
void DistributeTwoBytes(LineEntry* entries, std::size_t count, int shift, const ByteCounts& counts,
                        LineEntry* scratch, std::uint32_t* pairs);
