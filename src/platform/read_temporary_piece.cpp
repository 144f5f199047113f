// Built into both platform layers: a temporary file is read as an input is, by the layer's own
// ReadInputPiece.
#include "platform/platform.h"

namespace platform {

std::optional<SystemError> ReadTemporaryPiece(const TemporaryFile& file, std::uint64_t offset,
                                              std::span<char> bytes, std::size_t& got) {
  InputFile input;
  input.handle = file.handle;
  return ReadInputPiece(input, offset, bytes, got);
}

}  // namespace platform
