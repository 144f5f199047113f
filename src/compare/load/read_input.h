// Reading an input file: whole, or a stretch at a time, its pieces read by all the pool's threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/progress.h"
#include "platform/platform.h"

// A whole input file's bytes, as far as they arrived, in a buffer of kTextSlack bytes more.
struct InputText {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  platform::FileIdentity identity;  // of the file that was read
};

// Reads the named file whole. A file that shrinks meanwhile gives the bytes up to where it was
// first found to end. Raises RunFailure when the file cannot be opened or read, and the memory
// failure for a file larger than a list can hold, which is not read.
InputText ReadInputText(std::string_view name);

// Opens the named input, raising RunFailure when it cannot be.
void OpenInput(std::string_view name, platform::InputFile& file);

// Reads into bytes from the offset on, counting the bytes read as work of the phase; returns how
// many arrived, fewer only where the file ends first. Raises RunFailure naming the input when a
// read fails.
std::size_t ReadInputStretch(const platform::InputFile& file, std::string_view name,
                             std::uint64_t offset, std::span<char> bytes, ProgressPhase phase);

// Closes an input however its reading ends.
struct ClosingInput {
  platform::InputFile& file;
  ~ClosingInput() { platform::CloseInputFile(file); }
};
