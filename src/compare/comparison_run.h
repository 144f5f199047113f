// compare: the state of one comparison (its two inputs and its five result files) and the table
// of those files. The phases below work on it: load/, sort/ or runs/, merge/, write/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "compare/lines/line_list.h"
#include "compare/result_files.h"
#include "compare/runs/run_file.h"
#include "compare/write/line_writer.h"
#include "platform/platform.h"

// One input of the comparison: its sorted lines, in memory or as sorted runs on disk, and the
// file they came from.
struct InputSide {
  LineList lines;
  SortedRuns runs;                 // the lines, where they did not fit in memory
  bool onDisk = false;             // the lines are in runs, not in lines
  platform::FileIdentity source;   // the file the lines were read from, never to be overwritten
  platform::LocalStamp lastWrite;  // of that file when it was opened, for the summary
  std::uint64_t fileSize = 0;      // of that file when it was opened
};

inline std::uint64_t LineCount(const InputSide& side) {
  return side.onDisk ? side.runs.lineCount : side.lines.count();
}

// One result file as the comparison writes it, and the count of lines written to it.
struct ResultOutput {
  LineWriter writer;
  std::int64_t count = 0;
};

// What the merge of the inputs' runs may take, as the load planned it.
struct RunMergeMemory {
  std::uint64_t memory = 0;    // for the buffers that read the runs back
  std::size_t readBuffer = 0;  // for each run, where one thread merges them all
};

struct ComparisonRun {
  InputSide first;
  InputSide second;
  RunMergeMemory runMerge;                                // where either input is on disk
  std::array<ResultOutput, kResultFiles.size()> results;  // by the rows of kResultFiles
};
