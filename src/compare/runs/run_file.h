// compare/runs: sorted runs on disk: their files and blocks, written, read back and combined.
//
// A sorted run: the lines of one piece of an input in rising order, each followed by LF, in a
// temporary file of the run's own. Lines hold no CR, LF or NUL, so LF alone tells where each
// ends, the empty line included.
//
// The run's text is kept in blocks of up to blockBytes, each packed on its own (block_codec.h),
// so that any block can be read without those before it. The file holds the packed blocks in the
// order they were written, which several threads share; the block list says where each one is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compare/plan/memory_plan.h"
#include "platform/platform.h"

struct RunBlock {
  std::uint64_t at = 0;        // where its bytes begin in the file
  std::uint64_t start = 0;     // where its text begins in the run's text
  std::uint32_t stored = 0;    // its bytes in the file; size where packing saved nothing
  std::uint32_t size = 0;      // its text's bytes
  std::uint32_t checksum = 0;  // the CRC-32C of its bytes in the file, as they were written
};

inline constexpr std::size_t kKeyBytes = 22;

// The start of the first line of a block that begins with a line (not inside a long one): enough
// to tell, for most values, whether the line is lower without reading the block.
struct RunKey {
  std::uint64_t start = 0;  // the block's start in the run's text, a line start
  unsigned char length = 0;
  bool whole = false;  // the line is no longer than the bytes kept
  char bytes[kKeyBytes];
};

struct RunFile {
  platform::TemporaryFile file;
  std::uint64_t size = 0;    // the run's text: its lines with their LFs
  std::uint64_t stored = 0;  // the bytes of the file
  unsigned level = 0;        // 0 for a sorted piece; one more than its sources for combined runs
  std::size_t blockBytes = 0;
  // The bytes of its longest two lines in a row with the LF between (or of its only line and an
  // LF), the most that a reader of the run holds of it at once.
  std::size_t longestLines = 0;
  std::vector<RunBlock> blocks;  // in the order of the text
  std::vector<RunKey> keys;      // in the order of the text
};

// The runs of one input, closed (and so removed) when they go.
struct SortedRuns {
  std::vector<RunFile> files;
  std::uint64_t lineCount = 0;  // over all runs

  SortedRuns() = default;
  SortedRuns(const SortedRuns&) = delete;
  SortedRuns& operator=(const SortedRuns&) = delete;
  ~SortedRuns();
};

// The block that holds the text byte at offset, which is below the run's size.
std::size_t FindRunBlock(const RunFile& run, std::uint64_t offset);

// Reads the text of block b into text, which has room for its size, through staging, which has
// room for the run's blockBytes. Raises RunFailure when the file cannot give it back as written:
// a read that fails or ends short, bytes whose checksum is not the one written, or packed bytes
// that do not unpack to the block's size.
void ReadRunBlock(const RunFile& run, std::size_t b, char* text, char* staging);

// Closes and so removes every run, all at once with the pool's threads: removing a run waits for
// the system to let go of its pages, which a large run may have on their way to the disk.
void RemoveRuns(SortedRuns& runs);

// Makes a new temporary file for a run, raising RunFailure when it cannot be made.
void CreateRunFile(RunFile& run);

// The failure of an operation on a temporary file.
[[noreturn]] void RaiseTemporaryFailure(const platform::SystemError& error);

// The failure of a temporary file that gave back what was not written to it: a disk, a
// controller or another program damaged it, and nothing read from it can be trusted.
[[noreturn]] void RaiseDamagedRun();
