// compare/read: reading an input safely: in pieces by all threads, to the first NUL, checked
// unchanged.
//
// Reading an input file a stretch at a time, its pieces read by all the pool's threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/progress.h"
#include "platform/platform.h"

// The checksum of each stretch of an input as it was read, where the bytes themselves are gone.
struct StretchChecksum {
  std::uint64_t offset = 0;
  std::size_t size = 0;
  std::uint32_t checksum = 0;
};

using ReadChecksums = std::vector<StretchChecksum>;

// The failure of an operation on the named input.
[[noreturn]] void RaiseInputFailure(std::string_view name, const platform::SystemError& error);

// Opens the named input, raising RunFailure when it cannot be, or when its last-write time can
// no longer be shown (it moved outside 1980-2107 since the arguments were tested).
void OpenInput(std::string_view name, platform::InputFile& file);

// Reads into bytes from the offset on, counting the bytes read as work of the phase where one is
// given; returns how many arrived, fewer only where the file ends first. Adds the checksum of
// each piece read to checksums where it is given. Where endsAtNul is given, the bytes end at the
// first NUL byte read, and it tells whether one was: each piece is looked through as it arrives,
// and no later piece counts. Raises RunFailure naming the input when a read fails.
std::size_t ReadInputStretch(const platform::InputFile& file, std::string_view name,
                             std::uint64_t offset, std::span<char> bytes,
                             std::optional<ProgressPhase> phase, ReadChecksums* checksums = nullptr,
                             bool* endsAtNul = nullptr);

// Closes an input however its reading ends.
struct ClosingInput {
  platform::InputFile& file;
  ~ClosingInput() { platform::CloseInputFile(file); }
};
