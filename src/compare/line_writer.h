// A result file: created or emptied on open, written line by line through a buffer, each line
// ended by CR LF. Every operation raises RunFailure when it fails.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "platform/platform.h"

// Lines leave for the system in pieces of this size, so that large results cost few system calls.
inline constexpr std::size_t kWriterBufferSize = 64 * 1024;

struct LineWriter {
  platform::OutputFile file;
  std::unique_ptr<char[]> buffer;
  std::size_t used = 0;
  bool isOpen = false;

  // Refuses, as access denied, a file that is one of the inputs.
  void open(std::string_view name, std::span<const platform::FileIdentity> inputs);
  void writeLine(std::string_view line);
  void close();
};

// On the failure path: hands over whatever an open writer still buffers and closes it, ignoring
// any error, so that the file keeps everything written to it before the failure.
void AbandonWriter(LineWriter& writer);
