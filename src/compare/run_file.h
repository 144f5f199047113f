// A sorted run: the lines of one piece of an input in rising order, each followed by LF, in a
// temporary file of the run's own. Lines hold no CR, LF or NUL, so LF alone tells where each
// ends, the empty line included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compare/line_list.h"
#include "platform/platform.h"

struct RunFile {
  platform::TemporaryFile file;
  std::uint64_t size = 0;  // the bytes written
  unsigned level = 0;      // 0 for a sorted piece; one more than its sources for combined runs
};

// The runs of one input, closed (and so removed) when they go.
struct SortedRuns {
  std::vector<RunFile> files;
  std::uint64_t lineCount = 0;    // over all runs
  std::size_t readBuffer = 0;     // the bytes each run is read back through by one merge
  std::uint64_t mergeMemory = 0;  // the memory the merge of the runs may take

  SortedRuns() = default;
  SortedRuns(const SortedRuns&) = delete;
  SortedRuns& operator=(const SortedRuns&) = delete;
  ~SortedRuns();

  std::uint64_t size() const;  // the bytes of all runs
};

// Lines, each with its LF, written through a buffer to a run from an offset on: the pieces of a
// sorted list's run, and runs combined from others. A line longer than the buffer goes out on its
// own. Raises RunFailure when a write fails.
struct RunAppender {
  const RunFile& run;
  std::uint64_t offset;
  char* buffer;
  std::size_t size;
  std::size_t used = 0;

  void append(std::string_view line);
  void flush();
};

// Writes a sorted list as a new run of the input's runs, its stretches by all the pool's threads.
// Raises RunFailure when the temporary file cannot be made or written.
void WriteRun(const LineList& sorted, SortedRuns& runs);

// Closes and so removes every run, all at once with the pool's threads: removing a run waits for
// the system to let go of its pages, which a large run may have on their way to the disk.
void RemoveRuns(SortedRuns& runs);

// Makes a new temporary file for a run, raising RunFailure when it cannot be made.
void CreateRunFile(RunFile& run);

// The failure of an operation on a temporary file.
[[noreturn]] void RaiseTemporaryFailure(const platform::SystemError& error);
