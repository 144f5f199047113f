// The passes of the radix sort over one range of entries: count the key bytes at one position,
// then move each entry into its bucket, through the scratch or in place, by one byte or by two.
// They read the entries alone, never the text: the first 8 bytes of each entry hold its key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compare/lines/line_entry.h"
#include "compare/sort/sort_keys.h"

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
