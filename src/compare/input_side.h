// One input of the comparison: its sorted lines, in memory or as sorted runs on disk, the file
// they came from, and its two result files with their counts.
#pragma once

#include <cstdint>

#include "compare/line_list.h"
#include "compare/line_writer.h"
#include "compare/run_file.h"
#include "platform/platform.h"

struct InputSide {
  LineList lines;
  SortedRuns runs;                // the lines, where they did not fit in memory
  bool onDisk = false;            // the lines are in runs, not in lines
  platform::FileIdentity source;  // the file the lines were read from, never to be overwritten
  bool exhausted = false;         // set for an input without lines; it takes no part in the merge
  std::int64_t duplicateCount = 0;
  std::int64_t differenceCount = 0;
  LineWriter duplicateWriter;
  LineWriter differenceWriter;
};

inline std::uint64_t LineCount(const InputSide& side) {
  return side.onDisk ? side.runs.lineCount : side.lines.count();
}
