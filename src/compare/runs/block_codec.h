// The packing of a run's blocks: a block of up to 64 KiB of sorted lines is written as a sequence
// of literal bytes and copies of earlier bytes of the same block. Sorted lines repeat much of the
// line before them (its start, and words that come back), so their blocks take about half the
// disk and half the writing.
//
// A packed block is an LZ4 block, each standing alone (no dictionary, no frame): the format that
// the lz4 project publishes in doc/lz4_Block_format.md (https://github.com/lz4/lz4). In short, a
// series of steps, each:
//   a tag byte: the count of literals in its high four bits, the copy's length less 4 in its low
//     four; 15 in either says that extension bytes follow, each adding up to 255 (255: another);
//   the literals' extension bytes, then the literals;
//   unless the literals end the block: the copy's distance back (two bytes, low byte first, 1 to
//     65535), then the copy's extension bytes.
// The format's limits at the end of a block are kept both ways: the last step is literals only, no
// copy ends in the block's last 5 bytes, and none starts in its last 12 (so a block of fewer than
// 13 bytes is all literals). A block that breaks them is refused, as other LZ4 decoders may.
#pragma once

#include <cstddef>

inline constexpr std::size_t kLargestBlock = std::size_t{1} << 16;

// The most bytes that PackBlock may write for size bytes of a block.
constexpr std::size_t PackedBound(std::size_t size) { return size + size / 255 + 16; }

// The table of recent places that PackBlock looks up copies in; one a thread.
struct PackTable {
  unsigned short places[std::size_t{1} << 13];
};

// Packs size bytes (at most kLargestBlock) into out, which has room for PackedBound(size), and
// returns the bytes written.
std::size_t PackBlock(const char* in, std::size_t size, char* out, PackTable& table);

// Unpacks a packed block of size bytes into exactly expanded bytes at out, reading and writing
// nothing outside the two. False where the bytes are not such a block: a step cut off, a copy from
// distance 0 or from before the start, a limit at the end broken, or more or fewer bytes than
// expanded.
bool UnpackBlock(const char* in, std::size_t size, char* out, std::size_t expanded);
