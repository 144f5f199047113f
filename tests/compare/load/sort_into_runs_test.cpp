#include "compare/load/sort_into_runs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "compare/load/load_plan.h"
#include "support/fresh_folder_test.h"

namespace {

using PieceRunsTest = FreshFolderTest;

// An input a little denser than its samples say, too large for the memory, still becomes a run
// for each piece: no piece holds more lines than the entries planned for it, which would give the
// lines left a run of their own. Its lines hold 40 bytes, those where the plan samples it (64 KiB
// at its start, middle and end) 41, so that the plan counts on 2% fewer lines than a piece holds.
TEST_F(PieceRunsTest, InputDenserThanItsSamplesGivesOneRunAPiece) {
  constexpr std::size_t kSize = std::size_t{20} << 20;
  constexpr std::size_t kSampled = (std::size_t{64} << 10) + 200;
  std::string text;
  std::size_t line = 0;
  const auto linesUpTo = [&](std::size_t end, std::size_t bytes) {
    while (text.size() < end) {
      std::string next = std::to_string(line++ * 7919 % 1000003);
      next.resize(bytes, '.');
      text += next + '\n';
    }
  };
  linesUpTo(kSampled, 41);
  linesUpTo(kSize / 2 - 200, 40);
  linesUpTo(kSize / 2 + kSampled, 41);
  linesUpTo(kSize - kSampled, 40);
  linesUpTo(kSize, 41);
  WriteFile("in.txt", text);
  const WorkersRunning workers(2);
  const LoadPlan plan = PlanLoad("in.txt", text.size(), "in.txt", text.size(), 16 << 20);
  ASSERT_FALSE(plan.inMemory);
  InputSide side;
  SortScratch scratch;
  SortIntoRuns(side, "in.txt", plan.pieces[0], scratch);
  const std::vector<RunFile>& runs = side.runs.files;
  ASSERT_GE(runs.size(), 4);
  for (std::size_t r = 0; r + 1 < runs.size(); ++r) {
    EXPECT_GT(runs[r].size, plan.pieces[0].bytes / 2) << "run " << r << " of " << runs.size();
  }
}

}  // namespace
