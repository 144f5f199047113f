// The unpacking of a run's block from any bytes, against a plain reading of the block format: the
// first two bytes (low byte first) are the size claimed for the block once unpacked, the rest is
// the packed block, tried at that size and at the size that its steps add up to. The two agree on
// whether it is a block and on its bytes, nothing is read or written outside the buffers (ASan),
// and a block that unpacks packs and unpacks back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "compare/runs/block_codec.h"

namespace {

// Adds an extension of a length to value; false where the block ends inside it.
bool TakeExtension(std::string_view block, std::size_t& at, std::size_t& value) {
  while (at < block.size()) {
    const auto byte = static_cast<unsigned char>(block[at++]);
    value += byte;
    if (byte != 255) return true;
  }
  return false;
}

// The format read a byte at a time: the block's bytes, or nothing where it breaks a rule.
std::optional<std::string> ModelUnpack(std::string_view block, std::size_t expanded) {
  std::string out;
  std::size_t at = 0;
  while (at < block.size()) {
    const auto tag = static_cast<unsigned char>(block[at++]);
    std::size_t literals = tag >> 4;
    if (literals == 15 && !TakeExtension(block, at, literals)) return std::nullopt;
    if (literals > block.size() - at) return std::nullopt;
    out.append(block.substr(at, literals));
    at += literals;
    if (out.size() > expanded) return std::nullopt;
    if (at == block.size()) {  // the last step: literals only
      if (out.size() != expanded) return std::nullopt;
      return out;
    }
    if (block.size() - at < 2) return std::nullopt;
    const std::size_t distance = static_cast<unsigned char>(block[at]) |
                                 std::size_t{static_cast<unsigned char>(block[at + 1])} << 8;
    at += 2;
    std::size_t length = (tag & 15) + 4;
    if ((tag & 15) == 15 && !TakeExtension(block, at, length)) return std::nullopt;
    // A copy is from within the block, not from distance 0, and starts 12 bytes or more and ends
    // 5 bytes or more before the block's end.
    if (distance == 0 || distance > out.size() || out.size() + 12 > expanded ||
        out.size() + length + 5 > expanded) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
  }
  return std::nullopt;  // no step at all, or a copy that ends the block
}

// What the lengths of the block's steps add up to, whatever else is wrong with them: the one size
// at which the limits at its end decide.
std::size_t StepsSize(std::string_view block) {
  std::size_t total = 0;
  std::size_t at = 0;
  while (at < block.size()) {
    const auto tag = static_cast<unsigned char>(block[at++]);
    std::size_t literals = tag >> 4;
    if (literals == 15 && !TakeExtension(block, at, literals)) break;
    total += literals;
    if (literals >= block.size() - at) break;
    at += literals + 2;
    std::size_t length = (tag & 15) + 4;
    if ((tag & 15) == 15 && !TakeExtension(block, at, length)) break;
    total += length;
  }
  return total;
}

// The block ends where the fuzzer's bytes end, and the unpacked bytes get a buffer of exactly
// their size, so that a step past either is caught.
void CheckBlock(std::string_view block, std::size_t expanded) {
  const auto out = std::make_unique<char[]>(expanded);
  const bool unpacked = UnpackBlock(block.data(), block.size(), out.get(), expanded);
  const std::optional<std::string> model = ModelUnpack(block, expanded);
  if (unpacked != model.has_value()) std::abort();
  if (!unpacked) return;
  if (std::memcmp(out.get(), model->data(), expanded) != 0) std::abort();

  PackTable table;
  const auto packed = std::make_unique<char[]>(PackedBound(expanded));
  const std::size_t packedSize = PackBlock(out.get(), expanded, packed.get(), table);
  if (packedSize > PackedBound(expanded)) std::abort();
  const auto back = std::make_unique<char[]>(expanded);
  if (!UnpackBlock(packed.get(), packedSize, back.get(), expanded) ||
      std::memcmp(back.get(), out.get(), expanded) != 0) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t claimed = data[0] | std::size_t{data[1]} << 8;
  const std::string_view block(reinterpret_cast<const char*>(data) + 2, size - 2);
  CheckBlock(block, claimed);
  const std::size_t steps = StepsSize(block);
  if (steps != claimed && steps < kLargestBlock) CheckBlock(block, steps);
  return 0;
}
