// Reading an input file: whole, or a stretch at a time, its pieces read by all the pool's threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "compare/load/input_unchanged.h"
#include "platform/platform.h"

// A whole input file's bytes, as far as they arrived, in a buffer of kTextSlack bytes more.
struct InputText {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  platform::FileIdentity identity;  // of the file that was read
  platform::LocalStamp lastWrite;   // as it was when opened
  std::uint64_t fileSize = 0;       // as it was when opened
};

// Reads the named file whole. Raises RunFailure when the file cannot be opened or read, when it
// changes while it is read, and the memory failure for a file larger than a list can hold, which
// is not read.
InputText ReadInputText(std::string_view name);

// The failure of an operation on the named input.
[[noreturn]] void RaiseInputFailure(std::string_view name, const platform::SystemError& error);

// Opens the named input, raising RunFailure when it cannot be, or when its last-write time can
// no longer be shown (it moved outside 1980-2107 since the arguments were tested).
void OpenInput(std::string_view name, platform::InputFile& file);

// Reads into bytes from the offset on; returns how many arrived, fewer only where the file ends
// first. Adds the checksum of each piece read to checksums where it is given. Raises RunFailure
// naming the input when a read fails.
std::size_t ReadInputStretch(const platform::InputFile& file, std::string_view name,
                             std::uint64_t offset, std::span<char> bytes,
                             ReadChecksums* checksums = nullptr);

// Closes an input however its reading ends.
struct ClosingInput {
  platform::InputFile& file;
  ~ClosingInput() { platform::CloseInputFile(file); }
};
