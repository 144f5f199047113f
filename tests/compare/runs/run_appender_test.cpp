#include "compare/runs/run_appender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/run_failure.h"
#include "base/worker_pool.h"
#include "compare/runs/run_cursor.h"
#include "support/run_lines.h"

namespace {

std::vector<std::string> ReadBack(const RunStretch& stretch, std::size_t buffer) {
  RunCursor cursor;
  OpenRunCursor(cursor, std::span<const RunStretch>(&stretch, 1), buffer);
  std::vector<std::string> lines;
  for (AdvanceLine(cursor); !cursor.exhausted; AdvanceLine(cursor)) {
    lines.emplace_back(cursor.current);
  }
  return lines;
}

// A run gives back its lines from any line start to any later one, through buffers smaller and
// larger than its blocks, and its blocks and keys describe its text: packed where the threads are
// many, as it is where they are few.
class WriteRunTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WriteRunTest, GivesBackTheLinesBetweenAnyLineStarts) {
  const WorkersRunning workers(GetParam());
  const std::vector<std::string> lines = LinesAroundTheBlockSize(7, 3000);
  SortedRuns runs;
  WriteRun(ListOf(lines), kSmallBlock, runs);
  ASSERT_EQ(runs.files.size(), 1u);
  const RunFile& run = runs.files[0];
  const std::vector<std::uint64_t> starts = LineStarts(lines);
  EXPECT_EQ(run.size, starts.back());
  if (PacksRuns()) {
    EXPECT_LT(run.stored, run.size * 6 / 10);
  } else {
    EXPECT_EQ(run.stored, run.size);
  }
  std::uint64_t text = 0;
  for (const RunBlock& block : run.blocks) {
    EXPECT_EQ(block.start, text);
    EXPECT_LE(block.size, kSmallBlock);
    text += block.size;
  }
  EXPECT_EQ(text, run.size);
  for (const RunKey& key : run.keys) {
    ASSERT_TRUE(std::binary_search(starts.begin(), starts.end(), key.start)) << key.start;
  }
  for (const std::size_t buffer : {std::size_t{1}, std::size_t{4096}}) {
    EXPECT_EQ(ReadBack({&run, 0, run.size}, buffer), lines);
    std::mt19937 generator(buffer);
    for (int round = 0; round < 40; ++round) {
      std::size_t begin = generator() % starts.size();
      std::size_t end = generator() % starts.size();
      if (begin > end) std::swap(begin, end);
      const std::vector<std::string> expected(lines.begin() + static_cast<std::ptrdiff_t>(begin),
                                              lines.begin() + static_cast<std::ptrdiff_t>(end));
      EXPECT_EQ(ReadBack({&run, starts[begin], starts[end]}, buffer), expected)
          << "lines " << begin << " to " << end;
    }
  }
}

// A run file that gives back other bytes than were written to it (a failing disk, another
// program) is refused with the system's error for damaged data, wherever the damage lies: packed
// and plain blocks alike.
TEST_P(WriteRunTest, RefusesBytesThatDifferFromThoseWritten) {
  const WorkersRunning workers(GetParam());
  const std::vector<std::string> lines = LinesAroundTheBlockSize(11, 2000);
  SortedRuns runs;
  WriteRun(ListOf(lines), kSmallBlock, runs);
  const RunFile& run = runs.files[0];
  // Put together a piece at a time: GCC 12 warns falsely of an overlap in "(" + number + ")".
  std::string damaged = "(";
  damaged += std::to_string(platform::CorruptDataError().number);
  damaged += ")";
  for (const std::uint64_t at : {std::uint64_t{0}, run.stored / 2, run.stored - 1}) {
    SCOPED_TRACE("byte " + std::to_string(at) + " of " + std::to_string(run.stored));
    char byte = 0;
    std::size_t got = 0;
    ASSERT_FALSE(platform::ReadTemporaryPiece(run.file, at, std::span<char>(&byte, 1), got));
    const char flipped = static_cast<char>(byte ^ 0x20);
    ASSERT_FALSE(platform::WriteTemporaryPiece(run.file, at, std::string_view(&flipped, 1)));
    try {
      ReadBack({&run, 0, run.size}, 4096);
      ADD_FAILURE() << "the damaged run was read back";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.point, FailurePoint::kTemporaryFile);
      EXPECT_NE(MessageText(failure).find(damaged), std::string::npos) << MessageText(failure);
    }
    ASSERT_FALSE(platform::WriteTemporaryPiece(run.file, at, std::string_view(&byte, 1)));
    EXPECT_EQ(ReadBack({&run, 0, run.size}, 4096), lines);
  }
}

// The longest two lines in a row, with the LF between, as a run must record them for its readers.
std::size_t LongestLinesOf(const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    longest = std::max(longest, (i == 0 ? 0 : lines[i - 1].size()) + 1 + lines[i].size());
  }
  return longest;
}

// A run records its longest lines, two in a row, also where the two fall in the stretches of two
// writers (a stretch is 65,536 lines), and a reader with the room for them reads the run back
// through the smallest buffer: no line finds its reader's buffer too small.
TEST_P(WriteRunTest, RecordsTheLongestLinesForItsReaders) {
  const WorkersRunning workers(GetParam());
  for (const std::size_t longAt : {std::size_t{1000}, std::size_t{65535}}) {
    SCOPED_TRACE("long lines from line " + std::to_string(longAt));
    std::vector<std::string> lines;
    char number[16];
    for (std::size_t i = 0; i < 70000; ++i) {
      std::snprintf(number, sizeof number, "%07zu", i);
      lines.emplace_back(number);
    }
    lines[longAt] += std::string(2000, 'x');
    lines[longAt + 1] += std::string(3000, 'y');
    SortedRuns runs;
    WriteRun(ListOf(lines), kSmallBlock, runs);
    const RunFile& run = runs.files[0];
    EXPECT_EQ(run.longestLines, LongestLinesOf(lines));
    EXPECT_EQ(ReadBack({&run, 0, run.size}, 1), lines);
  }
  const std::vector<std::string> aroundBlocks = LinesAroundTheBlockSize(5, 3000);
  SortedRuns runs;
  WriteRun(ListOf(aroundBlocks), kSmallBlock, runs);
  EXPECT_EQ(runs.files[0].longestLines, LongestLinesOf(aroundBlocks));
}

INSTANTIATE_TEST_SUITE_P(Threads, WriteRunTest, ::testing::Values(2, 8));

}  // namespace
