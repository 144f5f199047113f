// Reading an input file whole, for inputs that fit in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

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
