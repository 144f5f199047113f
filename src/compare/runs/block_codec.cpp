#include "compare/runs/block_codec.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kShortestCopy = 4;
// The format's end of a block: no copy ends in its last 5 bytes, and none starts in its last 12,
// so that a decoder may copy in wide words without looking at the end at every step.
constexpr std::size_t kLiteralTail = 5;
constexpr std::size_t kCopyStartTail = 12;
constexpr unsigned kTableBits = 13;
// After this many places in a row without a copy, the search steps further at each miss: bytes
// that repeat nothing are passed quickly.
constexpr unsigned kSkipShift = 5;

std::uint32_t Load32(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

std::uint32_t Hash(std::uint32_t word, unsigned bits) {
  return (word * 2654435761U) >> (32 - bits);
}

// The places a block of size bytes looks up: about one for every four of its bytes, so that
// clearing them costs little beside packing a small block.
unsigned TableBits(std::size_t size) {
  return std::clamp(static_cast<unsigned>(std::bit_width(size)) - 2, 6U, kTableBits);
}

std::uint64_t Load64(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Where the bytes from at stop agreeing with those from source, at limit at the latest; eight
// bytes are compared at a time, the first that differs found from the lowest bit that does
// (the bytes are loaded low byte first).
const char* ExtendCopy(const char* at, const char* source, const char* limit) {
  while (std::endian::native == std::endian::little && at + 8 <= limit) {
    const std::uint64_t differ = Load64(at) ^ Load64(source);
    if (differ != 0) return at + (std::countr_zero(differ) >> 3);
    at += 8;
    source += 8;
  }
  while (at < limit && *at == *source) ++at, ++source;
  return at;
}

char* PutLength(char* out, std::size_t length) {
  for (; length >= 255; length -= 255) *out++ = static_cast<char>(255);
  *out++ = static_cast<char>(length);
  return out;
}

// Writes one step: the literals [literal, literal + count), then a copy of length bytes from
// distance back, or no copy where length is 0.
char* PutStep(char* out, const char* literal, std::size_t count, std::size_t distance,
              std::size_t length) {
  char* const tag = out++;
  const std::size_t copy = length == 0 ? 0 : length - kShortestCopy;
  *tag = static_cast<char>(((count < 15 ? count : 15) << 4) | (copy < 15 ? copy : 15));
  if (count >= 15) out = PutLength(out, count - 15);
  std::memcpy(out, literal, count);
  out += count;
  if (length == 0) return out;
  *out++ = static_cast<char>(distance & 0xFF);
  *out++ = static_cast<char>(distance >> 8);
  if (copy >= 15) out = PutLength(out, copy - 15);
  return out;
}

// Reads an extension of a length; false where the block ends inside it.
bool TakeLength(const unsigned char*& in, const unsigned char* end, std::size_t& length) {
  while (true) {
    if (in == end) return false;
    const unsigned byte = *in++;
    length += byte;
    if (byte != 255) return true;
  }
}

}  // namespace

std::size_t PackBlock(const char* in, std::size_t size, char* out, PackTable& table) {
  char* const start = out;
  const char* literal = in;
  // A copy starts after the first byte, which it needs to copy from, and 12 bytes or more before
  // the end: a block of 12 bytes or fewer is all literals.
  if (size > kCopyStartTail) {
    const unsigned bits = TableBits(size);
    std::memset(table.places, 0, sizeof table.places[0] << bits);
    const char* const lastStart = in + size - kCopyStartTail;  // no copy starts after this
    const char* const copyLimit = in + size - kLiteralTail;    // nor ends after this
    const char* at = in + 1;
    unsigned misses = 0;
    while (at <= lastStart) {
      const std::uint32_t word = Load32(at);
      unsigned short& place = table.places[Hash(word, bits)];
      const char* const candidate = in + place;
      place = static_cast<unsigned short>(at - in);
      if (candidate >= at || Load32(candidate) != word) {
        at += 1 + (misses++ >> kSkipShift);
        continue;
      }
      misses = 0;
      // A copy: as long as both agree, back over pending literals and on up to the last 5 bytes.
      const char* from = candidate;
      const char* begin = at;
      while (begin > literal && from > in && begin[-1] == from[-1]) --begin, --from;
      const char* const end = ExtendCopy(at + kShortestCopy, candidate + kShortestCopy, copyLimit);
      out = PutStep(out, literal, static_cast<std::size_t>(begin - literal),
                    static_cast<std::size_t>(begin - from), static_cast<std::size_t>(end - begin));
      literal = at = end;
      // The place just before the copy's end, for the copies that the next lines make of it.
      table.places[Hash(Load32(end - 2), bits)] = static_cast<unsigned short>(end - 2 - in);
    }
  }
  out = PutStep(out, literal, static_cast<std::size_t>(in + size - literal), 0, 0);
  return static_cast<std::size_t>(out - start);
}

bool UnpackBlock(const char* packed, std::size_t size, char* out, std::size_t expanded) {
  const auto* in = reinterpret_cast<const unsigned char*>(packed);
  const unsigned char* const end = in + size;
  char* const first = out;
  char* const outEnd = out + expanded;
  while (true) {
    if (in == end) return false;  // the block ends after a copy, or holds nothing at all
    const unsigned tag = *in++;
    std::size_t count = tag >> 4;
    if (count == 15 && !TakeLength(in, end, count)) return false;
    if (count > static_cast<std::size_t>(end - in) ||
        count > static_cast<std::size_t>(outEnd - out)) {
      return false;
    }
    if (count <= 16 && end - in >= 16 && outEnd - out >= 16) {
      std::memcpy(out, in, 16);  // a fixed size is copied inline; the rest is overwritten
    } else {
      std::memcpy(out, in, count);
    }
    in += count;
    out += count;
    if (in == end) return out == outEnd;  // the literals that end the block
    if (end - in < 2) return false;
    const std::size_t distance = in[0] | (std::size_t{in[1]} << 8);
    in += 2;
    std::size_t length = (tag & 15) + kShortestCopy;
    if ((tag & 15) == 15 && !TakeLength(in, end, length)) return false;
    const auto room = static_cast<std::size_t>(outEnd - out);
    if (distance == 0 || distance > static_cast<std::size_t>(out - first) ||
        room < kCopyStartTail || length > room - kLiteralTail) {
      return false;
    }
    const char* const from = out - distance;
    if (distance >= 8 && room >= length + 8) {
      // Eight bytes at a time, each read from bytes that are already in place even where the copy
      // overlaps itself; the last may write up to seven bytes past it, which later steps overwrite.
      for (std::size_t i = 0; i < length; i += 8) std::memcpy(out + i, from + i, 8);
    } else {
      // Close to the end, or a copy that repeats its last few bytes: a byte at a time.
      for (std::size_t i = 0; i < length; ++i) out[i] = from[i];
    }
    out += length;
  }
}
