#include "compare/runs/run_cursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "base/run_failure.h"
#include "compare/runs/run_appender.h"
#include "compare/runs/run_file.h"
#include "support/run_lines.h"

namespace {

// Lines that come back from the runs in falling order cannot have been written by the sort: the
// walk past repeated lines refuses them instead of classifying them.
TEST(RunCursor, RefusesLinesThatFall) {
  SortedRuns runs;
  RunFile& run = runs.files.emplace_back();
  run.blockBytes = kSmallBlock;
  CreateRunFile(run);
  std::atomic<std::uint64_t> fileEnd{0};
  AppendBuffers buffers(kSmallBlock, 4096);
  RunAppender out{run.file, fileEnd, buffers};
  for (const char* line : {"apple", "apple", "pear", "fig"}) out.Append(line);
  out.Finish();
  JoinAppended(run, out.done);
  RunCursor cursor;
  const RunStretch whole{&run, 0, run.size};
  OpenRunCursor(cursor, std::span<const RunStretch>(&whole, 1), 4096);
  int repeats = 0;
  NextDistinctLine(cursor, [&repeats](RunCursor&) { ++repeats; });
  EXPECT_EQ(cursor.current, "apple");
  NextDistinctLine(cursor, [&repeats](RunCursor&) { ++repeats; });
  EXPECT_EQ(cursor.current, "pear");
  EXPECT_EQ(repeats, 1);
  EXPECT_THROW(NextDistinctLine(cursor, [](RunCursor&) {}), RunFailure);
}

}  // namespace
