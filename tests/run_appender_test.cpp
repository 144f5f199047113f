#include "compare/runs/run_appender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/run_failure.h"
#include "base/worker_pool.h"
#include "compare/comparison_run.h"
#include "compare/merge/merge_run_ranges.h"
#include "compare/runs/run_cursor.h"
#include "support/loaded_list.h"
#include "support/shown_bytes.h"

namespace {

constexpr std::size_t kSmallBlock = 512;

// Sorted lines around the block size: empty ones, lines that fill a block to the byte, lines of
// several blocks, and lines whose common head is longer than a block's key.
std::vector<std::string> LinesAroundTheBlockSize(unsigned seed, int count) {
  std::mt19937 generator(seed);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    switch (generator() % 40) {
      case 0:
        lines.emplace_back();
        break;
      case 1: {
        const std::size_t sizes[] = {kSmallBlock - 2, kSmallBlock - 1, kSmallBlock, kSmallBlock + 1,
                                     3 * kSmallBlock + 17};
        lines.emplace_back(sizes[generator() % 5], static_cast<char>('k' + generator() % 3));
        break;
      }
      default:
        lines.push_back("2025-06-14T03:14:15.123456 10.0.0.1 GET/" +
                        std::to_string(generator() % 5000));
    }
  }
  return SortedByTheProgram(lines);
}

LineList ListOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return SplitList(text);
}

// Every line start of the lines as a run holds them, and the run's size last.
std::vector<std::uint64_t> LineStarts(const std::vector<std::string>& lines) {
  std::vector<std::uint64_t> starts{0};
  for (const std::string& line : lines) starts.push_back(starts.back() + line.size() + 1);
  return starts;
}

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
  const std::string damaged = "(" + std::to_string(platform::CorruptDataError().number) + ")";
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
