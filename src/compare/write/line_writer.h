// compare/write: one result file, written a line at a time, each ended by CR LF.
//
// A result file: opened and held, then emptied, written line by line through a buffer, each line
// ended by kLineEnd (CR LF). Every operation raises RunFailure when it fails.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "base/line_end.h"
#include "compare/lines/line_list.h"
#include "platform/platform.h"

// Lines leave for the system in pieces of this size, so that large results cost few system calls.
inline constexpr std::size_t kWriterBufferSize = 64 * 1024;

struct LineWriter {
  platform::OutputFile file;
  std::unique_ptr<char[]> buffer;
  std::size_t used = 0;
  bool isOpen = false;

  // Allocates the buffer, so that nothing needs memory once the result files are touched.
  void Prepare();
  // Opens the file, creating it where it is missing, and holds it against other writers; an
  // existing file keeps its content until Empty().
  void Open(std::string_view name);
  // Refuses, as access denied, a file that is one of the inputs, and leaves it as it is.
  void RefuseInput(std::span<const platform::FileIdentity> inputs) const;
  // Begins to empty the file; AwaitEmptied waits until it is empty.
  void Empty();
  void AwaitEmptied();
  void WriteLine(std::string_view line);
  // WriteLine of the same line that many times.
  void WriteCopies(std::string_view line, std::size_t copies);
  // Bytes of whole lines, with their line ends, in the order they come.
  void WriteBytes(std::string_view bytes);
  // The same for bytes held in pieces: what fills the buffer goes through it, the rest to the
  // system in one gathered write.
  void WritePieces(std::span<const std::string_view> pieces);
  // The next calls give this many bytes at least (platform::ExpectOutputBytes).
  void ExpectBytes(std::uint64_t bytes);
  void Close();
};

// On the failure path: hands over whatever an open writer still buffers and closes it, ignoring
// any error, so that the file keeps everything written to it before the failure.
void AbandonWriter(LineWriter& writer);

// WriteLine for a line of a list, whose entry is given. A line that stands in its entry goes into
// the buffer as the entry's 16 bytes, whose tail the line end then overwrites: one fixed copy in
// place of a call for a few bytes.
inline void WriteEntryLine(LineWriter& writer, const LineEntry& entry, std::string_view line) {
  if (IsInline(entry) && kWriterBufferSize - writer.used >= sizeof entry.bytes + kLineEnd.size()) {
    char* const at = writer.buffer.get() + writer.used;
    std::memcpy(at, entry.bytes, sizeof entry.bytes);
    std::memcpy(at + line.size(), kLineEnd.data(), kLineEnd.size());
    writer.used += line.size() + kLineEnd.size();
    return;
  }
  writer.WriteLine(line);
}
