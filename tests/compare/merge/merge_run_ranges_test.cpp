#include "compare/merge/merge_run_ranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "compare/comparison_run.h"
#include "compare/runs/run_appender.h"
#include "support/run_lines.h"
#include "support/shown_bytes.h"

namespace {

// The cuts of a merge in ranges fall on line starts, and every line of a range, in any run of
// either side, is lower than every line of the next: copies of a line never part.
TEST(CutRunRanges, SeparatesTheRangesInEveryRun) {
  const WorkersRunning workers(8);
  ComparisonRun comparison;
  std::vector<std::vector<std::string>> written;
  for (unsigned r = 0; r < 6; ++r) {
    written.push_back(LinesAroundTheBlockSize(100 + r, 4000));
    WriteRun(ListOf(written.back()), kSmallBlock,
             r < 3 ? comparison.first.runs : comparison.second.runs);
  }
  const RunRanges ranges = CutRunRanges(comparison, std::uint64_t{64} << 20);
  ASSERT_EQ(ranges.runs.size(), written.size());
  const std::size_t count = ranges.bounds[0].size() - 1;
  EXPECT_GT(count, 8u);
  std::vector<std::vector<std::size_t>> firstLines(written.size());  // range k's first line in r
  for (std::size_t r = 0; r < written.size(); ++r) {
    const std::vector<std::uint64_t> starts = LineStarts(written[r]);
    ASSERT_EQ(ranges.bounds[r].front(), 0u);
    ASSERT_EQ(ranges.bounds[r].back(), starts.back());
    for (const std::uint64_t bound : ranges.bounds[r]) {
      const auto at = std::lower_bound(starts.begin(), starts.end(), bound);
      ASSERT_TRUE(at != starts.end() && *at == bound) << "run " << r << " cut at " << bound;
      firstLines[r].push_back(static_cast<std::size_t>(at - starts.begin()));
    }
  }
  std::string highest;  // of the ranges so far
  bool any = false;
  for (std::size_t k = 0; k < count; ++k) {
    for (std::size_t r = 0; r < written.size(); ++r) {
      const std::vector<std::size_t>& at = firstLines[r];
      if (at[k] == at[k + 1]) continue;
      EXPECT_TRUE(!any || highest < written[r][at[k]])
          << "range " << k << " of run " << r << " begins at " << ShownBytes(written[r][at[k]])
          << ", not above " << ShownBytes(highest) << " of an earlier range";
    }
    for (std::size_t r = 0; r < written.size(); ++r) {
      const std::vector<std::size_t>& at = firstLines[r];
      if (at[k] == at[k + 1]) continue;
      if (!any || highest < written[r][at[k + 1] - 1]) highest = written[r][at[k + 1] - 1];
      any = true;
    }
  }
}

}  // namespace
