// The ordered hand-off of a merge with every thread: the ranges of values that the merge is cut
// into are classified by all threads, each into buffers of its own, and written to the result
// files strictly in the ranges' order, so that the files come out as one walk writes them. A thread
// goes ahead only while the ranges waiting for their turn stay few (a few a thread).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/line_end.h"
#include "compare/comparison_run.h"
#include "compare/result_files.h"

// The ranges a thread may finish ahead of the one to be written: one for lists in memory, whose
// ranges take about equally long; four for runs, where one range may take much longer than the
// rest (its blocks not yet in the page cache, say) and would otherwise hold every thread.
inline constexpr std::size_t kListRangesAhead = 1;
inline constexpr std::size_t kRunRangesAhead = 4;

struct RangeTurn;
struct RangeOutput;

// Waits for the range's turn where it has not come yet, and writes what the output holds.
void WriteHeldLines(RangeOutput& output);

// What one range gives each result file, and its counts. A range that holds more than its limit
// (the many copies of one line, say, which never part) waits for its turn and from then on writes
// straight to the result files.
struct RangeOutput {
  std::array<std::string, kResultFiles.size()> bytes;
  std::array<std::int64_t, kResultFiles.size()> counts{};
  std::size_t held = 0;  // bytes
  std::size_t limit = 0;
  RangeTurn* turn = nullptr;
  bool writing = false;  // its turn has come: it writes what it holds whenever it is full

  template <typename Cursor>
  void Put(std::size_t row, const Cursor& cursor) {
    const std::string_view line = cursor.current;
    std::string& to = bytes[row];
    to.append(line.data(), line.size());
    to.append(kLineEnd);
    ++counts[row];
    held += line.size() + kLineEnd.size();
    if (held > limit) WriteHeldLines(*this);
  }
};

// Classifies range index into the output; it may run on any thread.
using ClassifyRange = std::function<void(std::size_t index, RangeOutput& output)>;

// Classifies the count ranges with the pool's threads and writes their outputs to the run's result
// files, which are open, in order; adds up the counts. A range holds about limit bytes at most,
// and a thread finishes at most ahead ranges before the oldest one waiting is written.
void ClassifyRangesInOrder(ComparisonRun& run, std::size_t count, std::size_t limit,
                           std::size_t ahead, const ClassifyRange& classify);
