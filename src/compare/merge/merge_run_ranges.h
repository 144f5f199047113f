// The merge of inputs on disk with every thread: the runs of both inputs are cut at the same
// values, found by binary search in each run file, so that a line and all its copies, in any run,
// fall in one range. Each range is merged and classified on its own, through small buffers of its
// own, and the ranges reach the result files in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "compare/comparison_run.h"
#include "compare/merge/classify_ranges_in_order.h"
#include "compare/runs/run_cursor.h"

// The ranges of a merge of runs: for every run of both inputs (the first input's first), where
// each range begins in it, and where the last ends.
struct RunRanges {
  std::vector<const RunFile*> runs;
  std::size_t firstRuns = 0;                       // how many of the runs are the first input's
  std::vector<std::vector<std::uint64_t>> bounds;  // bounds[r][k] to bounds[r][k + 1]: range k
  std::size_t rangeLimit = 0;                      // the bytes a range's output holds at most
  std::size_t heldBytes = 0;                       // the bytes all outputs hold together
  std::size_t readBuffer = 0;                      // for each run a range reads
};

// Whether the run's runs are merged in ranges by several threads: with more than one, and memory
// for each to hold its ranges' buffers and its readers' rooms for the runs' longest lines.
bool MergesRunsInRanges(const ComparisonRun& run);

// Cuts both sides' runs into ranges for the pool's threads, within about the memory given. Raises
// RunFailure when a run cannot be read.
RunRanges CutRunRanges(const ComparisonRun& run, std::uint64_t memory);

// The cursors that one thread reads a range's runs through, and the stretches they read.
struct RangeCursors {
  RunCursor first;
  RunCursor second;
  std::vector<RunStretch> firstStretches;
  std::vector<RunStretch> secondStretches;
};

// A merge of runs in ranges as it is made before any result file is touched: the ranges, the
// schedule their outputs wait in, and cursors with their buffers for every thread.
struct RunRangeMerge {
  RunRanges ranges;
  std::unique_ptr<RangeSchedule> schedule;
  std::vector<std::unique_ptr<RangeCursors>> cursors;  // those no thread reads through now
  std::mutex lock;
};

// Cuts the ranges within about the memory the load planned for their merge and makes everything
// the merge holds. Raises RunFailure when a run cannot be read, or memory runs out.
std::unique_ptr<RunRangeMerge> PrepareRunRangeMerge(const ComparisonRun& run);

// Merges the ranges into the run's result files, which are open, with the pool's threads; adds up
// the counts. Raises RunFailure when a run cannot be read or a result file cannot be written.
void MergeRunRanges(ComparisonRun& run, RunRangeMerge& merge);
