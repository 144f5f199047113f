// The distribution of one large range of entries by one key byte with all the pool's threads,
// through a scratch of half the range: the first pass over a list, which no other range's sort
// can run beside, would otherwise keep every other thread waiting.
#pragma once

#include <cstddef>

#include "compare/sort/distribute_entries.h"

// Whether a range of count entries with a scratch of scratchSize can be distributed by
// DistributeAcrossThreads.
bool CanDistributeAcrossThreads(std::size_t count, std::size_t scratchSize);

// Counts the byte at shift of every entry, as CountBytes does, and unless all hold the same one
// moves the entries into rising order of it, as DistributeInPlace does; scratch holds
// scratchSize entries.
void DistributeAcrossThreads(LineEntry* entries, std::size_t count, int shift, LineEntry* scratch,
                             std::size_t scratchSize, ByteCounts& counts);
