// The merge of lists in memory with every thread: both sorted lists are cut into ranges of
// values, so that a line and all its copies, in either list, fall in one range. Each range is
// classified on its own into buffers of its own, and the ranges' lines reach the result files in
// the ranges' order, so the files come out as the merge of the whole lists writes them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "compare/comparison_run.h"
#include "compare/merge/classify_ranges_in_order.h"

// One range: lines [firstBegin, firstEnd) of the first list and [secondBegin, secondEnd) of
// the second.
struct ListRange {
  std::size_t firstBegin, firstEnd;
  std::size_t secondBegin, secondEnd;
};

// Ranges for this many threads, in rising order; one range when the lists are too short for more
// to pay, or there is one thread.
std::vector<ListRange> CutListRanges(const LineList& first, const LineList& second,
                                     std::size_t threads);

// What the merge of the ranges of the two lists holds their lines in, made before any result
// file is touched.
std::unique_ptr<RangeSchedule> ScheduleListRanges(const std::vector<ListRange>& ranges,
                                                  const LineList& first, const LineList& second);

// Classifies the ranges with the pool's threads and writes their lines to the run's result
// files, which are open; adds up the counts.
void MergeListRanges(ComparisonRun& run, const std::vector<ListRange>& ranges,
                     RangeSchedule& schedule);
