#include "compare/sort/distribute_across_threads.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/worker_pool.h"

// The range is cut in two halves, and each half into pieces, one for each thread:
// 1. CountPieces counts each piece's bytes, all pieces at once.
// 2. ScatterPieces moves the first half's entries into the scratch, each piece to its own places
//    in its buckets, and then the second half's into the room the first half left.
// 3. MoveSecondHalfUp moves the second half's buckets to their places, the highest first: each
//    moves up, and never onto a bucket not yet moved.
// 4. CopyFirstHalfBack copies the first half's buckets from the scratch in front of them.
// An odd range's last entry, which neither half has room for, is put in its place at the end.

namespace {

// Below this many entries a piece of the distribution is not worth its task.
constexpr std::size_t kDistributionPiece = 1 << 15;
// From this many entries on, a range is worth distributing with all threads.
constexpr std::size_t kAcrossThreadsMinimum = 1 << 18;

struct Piece {
  LineEntry* entries;
  std::size_t count;
  std::size_t sizes[256];
  std::size_t next[256];    // where its entries of each byte go, in its half's buckets
  std::uint64_t differing;  // the bits in which its keys differ from the range's first
  KeyBits buckets[256];     // of its keys of each byte
};

// Runs body(piece) as a task of its own for every piece, and waits for them. The pieces are cut
// already, by CutPieces, and each keeps its counts: the pool's ForEachPiece cuts a count itself.
template <typename Body>
void RunTaskPerPiece(Piece* pieces, std::size_t count, Body body) {
  TaskGroup group;
  for (std::size_t i = 0; i < count; ++i) {
    Piece* piece = pieces + i;
    RunTask(group, [&body, piece] { body(*piece); });
  }
  WaitFor(group);
}

// Each half's pieces, first half first.
std::vector<Piece> CutPieces(LineEntry* entries, std::size_t firstHalf, std::size_t secondHalf) {
  const std::size_t perHalf =
      std::clamp<std::size_t>(secondHalf / kDistributionPiece, 1, ThreadCount());
  std::vector<Piece> pieces(2 * perHalf);
  for (std::size_t i = 0; i < perHalf; ++i) {
    const std::size_t begin = firstHalf * i / perHalf;
    pieces[i].entries = entries + begin;
    pieces[i].count = firstHalf * (i + 1) / perHalf - begin;
    const std::size_t secondBegin = secondHalf * i / perHalf;
    pieces[perHalf + i].entries = entries + firstHalf + secondBegin;
    pieces[perHalf + i].count = secondHalf * (i + 1) / perHalf - secondBegin;
  }
  return pieces;
}

void CountPieces(std::vector<Piece>& pieces, int shift, std::uint64_t firstKey) {
  RunTaskPerPiece(pieces.data(), pieces.size(), [shift, firstKey](Piece& piece) {
    std::fill(piece.sizes, piece.sizes + 256, std::size_t{0});
    std::fill(piece.buckets, piece.buckets + 256, KeyBits{});
    std::uint64_t differing = 0;
    for (std::size_t i = 0; i < piece.count; ++i) {
      const std::uint64_t key = Head(piece.entries[i]);
      const std::size_t byte = (key >> shift) & 0xFF;
      ++piece.sizes[byte];
      AddKey(piece.buckets[byte], key);
      differing |= key ^ firstKey;
    }
    piece.differing = differing;
  });
}

// Sets each piece's places in its half's buckets; fills half with the sizes of its buckets.
void PlacePieces(Piece* pieces, std::size_t count, std::size_t (&half)[256]) {
  std::size_t offset = 0;
  for (int b = 0; b < 256; ++b) {
    half[b] = 0;
    for (std::size_t i = 0; i < count; ++i) {
      pieces[i].next[b] = offset;
      offset += pieces[i].sizes[b];
      half[b] += pieces[i].sizes[b];
    }
  }
}

void ScatterPieces(Piece* pieces, std::size_t count, int shift, LineEntry* to) {
  RunTaskPerPiece(pieces, count, [shift, to](Piece& piece) {
    for (std::size_t i = 0; i < piece.count; ++i) {
      to[piece.next[(Head(piece.entries[i]) >> shift) & 0xFF]++] = piece.entries[i];
    }
  });
}

// starts[b] is where bucket b begins in the range: the first half's entries of it, then the
// second's.
void MoveSecondHalfUp(LineEntry* entries, const std::size_t (&firstSizes)[256],
                      const std::size_t (&secondSizes)[256], const std::size_t (&starts)[256]) {
  std::size_t from = 0;
  for (int b = 0; b < 256; ++b) from += secondSizes[b];
  for (int b = 255; b >= 0; --b) {
    from -= secondSizes[b];
    std::memmove(entries + starts[b] + firstSizes[b], entries + from,
                 secondSizes[b] * sizeof(LineEntry));
  }
}

void CopyFirstHalfBack(LineEntry* entries, const LineEntry* scratch,
                       const std::size_t (&firstSizes)[256], const std::size_t (&starts)[256]) {
  std::size_t offsets[257];
  offsets[0] = 0;
  for (int b = 0; b < 256; ++b) offsets[b + 1] = offsets[b] + firstSizes[b];
  ForEachPiece(offsets[256], kDistributionPiece, [&](std::size_t begin, std::size_t end) {
    int b = static_cast<int>(std::upper_bound(offsets, offsets + 257, begin) - offsets) - 1;
    for (std::size_t at = begin; at < end; ++b) {
      const std::size_t last = std::min(end, offsets[b + 1]);
      std::memcpy(entries + starts[b] + (at - offsets[b]), scratch + at,
                  (last - at) * sizeof(LineEntry));
      at = last;
    }
  });
}

}  // namespace

bool CanDistributeAcrossThreads(std::size_t count, std::size_t scratchSize) {
  return ThreadCount() > 1 && count >= kAcrossThreadsMinimum && scratchSize >= count / 2;
}

void DistributeAcrossThreads(LineEntry* entries, std::size_t count, int shift, LineEntry* scratch,
                             std::size_t scratchSize, ByteCounts& counts) {
  const std::size_t firstHalf = std::min(scratchSize, (count + 1) / 2);
  const std::size_t secondHalf = std::min(count - firstHalf, firstHalf);
  const bool odd = firstHalf + secondHalf < count;
  const LineEntry last = entries[count - 1];
  std::vector<Piece> pieces = CutPieces(entries, firstHalf, secondHalf);
  const std::size_t perHalf = pieces.size() / 2;
  counts.firstKey = Head(entries[0]);
  CountPieces(pieces, shift, counts.firstKey);

  std::size_t firstSizes[256];
  std::size_t secondSizes[256];
  PlacePieces(pieces.data(), perHalf, firstSizes);
  PlacePieces(pieces.data() + perHalf, perHalf, secondSizes);
  const std::size_t lastByte = (Head(last) >> shift) & 0xFF;
  std::size_t starts[256];
  std::size_t offset = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    starts[b] = offset;
    counts.sizes[b] = firstSizes[b] + secondSizes[b] + (odd && b == lastByte ? 1 : 0);
    offset += counts.sizes[b];
  }
  counts.low = std::find_if(counts.sizes, counts.sizes + 256, [](std::size_t n) { return n; }) -
               counts.sizes;
  counts.high = 255 - (std::find_if(std::rbegin(counts.sizes), std::rend(counts.sizes),
                                    [](std::size_t n) { return n; }) -
                       std::rbegin(counts.sizes));
  counts.differing = odd ? Head(last) ^ counts.firstKey : 0;
  for (const Piece& piece : pieces) counts.differing |= piece.differing;
  for (std::size_t b = counts.low; b <= counts.high; ++b) {
    KeyBits bits;
    if (odd && b == lastByte) AddKey(bits, Head(last));
    for (const Piece& piece : pieces) AddKeyBits(bits, piece.buckets[b]);
    counts.bucketDiffering[b] = DifferingBits(bits);
  }
  if (counts.low == counts.high) return;  // nothing moves

  ScatterPieces(pieces.data(), perHalf, shift, scratch);
  ScatterPieces(pieces.data() + perHalf, perHalf, shift, entries);
  MoveSecondHalfUp(entries, firstSizes, secondSizes, starts);
  CopyFirstHalfBack(entries, scratch, firstSizes, starts);
  if (odd) entries[starts[lastByte] + counts.sizes[lastByte] - 1] = last;
}
