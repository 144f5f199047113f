// The merge of inputs on disk with every thread: the runs of both inputs are cut at the same
// values, found by binary search in each run file, so that a line and all its copies, in any run,
// fall in one range. Each range is merged and classified on its own, through small buffers of its
// own, and the ranges reach the result files in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compare/comparison_run.h"

// The ranges of a merge of runs: for every run of both inputs (the first input's first), where
// each range begins in it, and where the last ends.
struct RunRanges {
  std::vector<const RunFile*> runs;
  std::size_t firstRuns = 0;                       // how many of the runs are the first input's
  std::vector<std::vector<std::uint64_t>> bounds;  // bounds[r][k] to bounds[r][k + 1]: range k
  std::size_t rangeLimit = 0;                      // the bytes a range's output holds at most
  std::size_t readBuffer = 0;                      // for each run a range reads
};

// Whether the runs are merged in ranges by several threads: with more than one, and memory for
// each to hold its ranges' buffers.
bool MergesRunsInRanges(std::uint64_t memory);

// Cuts both sides' runs into ranges for the pool's threads, within about the memory given. Raises
// RunFailure when a run cannot be read.
RunRanges CutRunRanges(const ComparisonRun& run, std::uint64_t memory);

// Merges the ranges into the run's result files, which are open, with the pool's threads; adds up
// the counts. Raises RunFailure when a run cannot be read or a result file cannot be written.
void MergeRunRanges(ComparisonRun& run, const RunRanges& ranges);
