// Tests that take minutes and gigabytes; they run only with LINEMATE_SLOW_TESTS=1 (CI runs them
// as --gtest_filter='Slow*').
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/program_test.h"

namespace {

bool SlowTestsWanted() {
  const char* const wanted = std::getenv("LINEMATE_SLOW_TESTS");
  return wanted != nullptr && std::string(wanted) == "1";
}

// 32768 distinct lines of 31 bytes, each ended by LF: one block of 1 MiB. Lines of more than 15
// bytes are the ones whose place in the text the program keeps as an offset.
constexpr int kBlockLines = 32768;
constexpr int kBlocks = 2049;  // 2 GiB and one block more
constexpr std::uint64_t kBlockSize = 32 * kBlockLines;
constexpr std::uint64_t kHugeSize = kBlockSize * kBlocks;

std::string BlockLine(int number) {
  const std::string digits = std::to_string(number);
  return "line " + std::string(26 - digits.size(), '0') + digits;
}

std::string Block() {
  std::string block;
  for (int i = 0; i < kBlockLines; ++i) block += BlockLine(i) + "\n";
  return block;
}

// Written with large writes of real bytes: a sparse file would be all NUL and hold no line.
void WriteHugeInput(const std::string& path) {
  const std::string block = Block();
  std::string chunk;
  for (int i = 0; i < 64; ++i) chunk += block;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  bool written = true;
  for (int i = 0; i < kBlocks / 64; ++i) {
    written = written && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  }
  for (int i = 0; i < kBlocks % 64; ++i) {
    written = written && std::fwrite(block.data(), 1, block.size(), file) == block.size();
  }
  ASSERT_TRUE(std::fclose(file) == 0 && written) << path;
}

// Reads the file in pieces and compares piece i with piece(i), for count pieces and no more
// bytes; the file is too large to hold as a whole beside what it is compared with.
template <typename Piece>
void ExpectFilePieces(const std::string& path, int count, Piece piece) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr) << path;
  std::string actual;
  for (int i = 0; i < count; ++i) {
    const std::string expected = piece(i);
    actual.resize(expected.size());
    const std::size_t got = std::fread(actual.data(), 1, actual.size(), file);
    actual.resize(got);
    if (actual != expected) {
      ExpectSameBytes(actual, expected, path + ", piece " + std::to_string(i));
      break;
    }
  }
  char extra;
  EXPECT_EQ(std::fread(&extra, 1, 1, file), 0u) << path << " is longer than expected";
  std::fclose(file);
}

using SlowLargeInput = ProgramTest;

// The summary shows the true size, beyond the 32 bits of a signed size, and the line count; every
// line of the large input repeats 2049 times, so its duplicates file is larger still.
TEST_F(SlowLargeInput, MoreThanTwoGibibytesAgainstASmallInput) {
  if (!SlowTestsWanted()) GTEST_SKIP() << "a slow test: set LINEMATE_SLOW_TESTS=1";
  WriteHugeInput(PathOf("a.txt"));
  SetLastWriteTime(PathOf("a.txt"), kWrittenAt);
  const std::string last = BlockLine(kBlockLines - 1);
  const std::string small = BlockLine(0) + "\r\nother\r\n" + last + "\r\n";
  Write("b.txt", small);

  const std::uint64_t duplicates = std::uint64_t{kBlockLines} * (kBlocks - 1);
  const std::string summary =
      SummaryText({"a.txt", PathOf("a.txt"), kWrittenStamp, kHugeSize},
                  {"b.txt", PathOf("b.txt"), kWrittenStamp, small.size()},
                  {duplicates, kBlockLines - 2, 2, 0, 1}, kSummarySeparator);
  ExpectRun(Run({"a.txt", "b.txt"}), 0, summary, "");

  EXPECT_EQ(ListFolder(folder),
            (std::vector<std::string>{"a.difference.txt", "a.duplicate.txt", "a.samevalue.txt",
                                      "a.txt", "b.difference.txt", "b.duplicate.txt", "b.txt"}));
  const std::string block = Block();
  ExpectFilePieces(PathOf("a.txt"), kBlocks, [&block](int) { return block; });
  ExpectFilePieces(PathOf("a.duplicate.txt"), kBlockLines, [](int line) {
    std::string copies;
    for (int i = 1; i < kBlocks; ++i) copies += BlockLine(line) + "\r\n";
    return copies;
  });
  std::string differences;
  for (int i = 1; i < kBlockLines - 1; ++i) differences += BlockLine(i) + "\r\n";
  for (const auto& [name, bytes] :
       FolderContent{{"b.txt", small},
                     {"a.difference.txt", differences},
                     {"b.duplicate.txt", ""},
                     {"b.difference.txt", "other\r\n"},
                     {"a.samevalue.txt", BlockLine(0) + "\r\n" + last + "\r\n"}}) {
    ExpectSameBytes(ReadFileBytes(PathOf(name)).value_or("<none>"), bytes, name);
  }
}

// Log lines of one day, distinct, whose order is that of v: the time leads, from v alone, in
// fixed width. Their lengths vary with the numbers after it.
constexpr int kLogLines = 40000;

std::string LogLine(const char* day, int v) {
  char line[120];
  std::snprintf(line, sizeof line, "%sT%02d:%02d:%02d.%06d 10.0.%d.%d GET /api/v1/users/%d 200 %d",
                day, v / 3600 % 24, v / 60 % 60, v % 60, v * 37 % 1000000, v % 256, v / 256,
                v * 131 % 100000, v % 5000 + 100);
  return line;
}

std::string DayLine(int v) { return LogLine("2025-06-14", v); }

// The day's lines in a shuffled order, each ended by LF: some 2.9 MB, which divides no power of 2,
// so that an offset cut to 32 bits would point at another line.
std::string LogBlock() {
  std::string block;
  for (int i = 0; i < kLogLines; ++i) {
    block += DayLine(static_cast<int>(i * 7919LL % kLogLines)) + "\n";
  }
  return block;
}

// Lines of the next day that only the end of the large input holds, beyond 4 GiB, in falling
// order and ended by CR LF, the last one by nothing.
constexpr int kTailLines = 1000;

std::string TailLine(int t) { return LogLine("2025-06-15", t); }

std::string Tail() {
  std::string tail;
  for (int t = kTailLines - 1; t >= 0; --t) tail += TailLine(t) + (t > 0 ? "\r\n" : "");
  return tail;
}

// An input of more than 4.5 GiB, held in memory whole: lines whose offsets need more than 32
// bits, the day's lines repeated, and at its end lines of their own. Every result file is
// checked whole.
TEST_F(SlowLargeInput, MoreThanFourGibibytesOfLogLinesInMemory) {
  if (!SlowTestsWanted()) GTEST_SKIP() << "a slow test: set LINEMATE_SLOW_TESTS=1";
  const std::string block = LogBlock();
  const std::string tail = Tail();
  const int repeats = static_cast<int>((std::uint64_t{9} << 29) / block.size()) + 1;
  {
    std::FILE* file = std::fopen(PathOf("a.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    bool written = true;
    for (int i = 0; i < repeats; ++i) {
      written = written && std::fwrite(block.data(), 1, block.size(), file) == block.size();
    }
    written = written && std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
    ASSERT_TRUE(std::fclose(file) == 0 && written);
  }
  const std::uint64_t size = std::uint64_t{block.size()} * repeats + tail.size();
  ASSERT_GT(size, std::uint64_t{9} << 29);
  SetLastWriteTime(PathOf("a.txt"), kWrittenAt);
  const int middle = kLogLines / 2;
  const std::string small = DayLine(kLogLines - 1) + "\r\nother\r\n" + TailLine(0) + "\n" +
                            DayLine(middle) + "\n" + TailLine(kTailLines - 1) + "\n" + DayLine(0) +
                            "\n";
  Write("b.txt", small);

  const std::uint64_t duplicates = std::uint64_t{kLogLines} * (repeats - 1);
  const std::string summary =
      SummaryText({"a.txt", PathOf("a.txt"), kWrittenStamp, size},
                  {"b.txt", PathOf("b.txt"), kWrittenStamp, small.size()},
                  {duplicates, kLogLines - 3 + kTailLines - 2, 5, 0, 1}, kSummarySeparator);
  const ProgramRun run = Run({"a.txt", "b.txt"});
  std::remove(PathOf("a.txt").c_str());
  ExpectRun(run, 0, summary, "");
  if (!kOnWindows) {
    // The text, 16 bytes a line and the sort's 8, and some room besides.
    const std::uint64_t lines = std::uint64_t{kLogLines} * repeats + kTailLines;
    EXPECT_LT(run.peakMemory, size + 24 * lines + (std::uint64_t{512} << 20));
    RecordProperty("peak_memory_mib", std::to_string(run.peakMemory >> 20));
  }

  ExpectFilePieces(PathOf("a.duplicate.txt"), kLogLines, [repeats](int v) {
    std::string copies;
    const std::string line = DayLine(v) + "\r\n";
    for (int i = 1; i < repeats; ++i) copies += line;
    return copies;
  });
  std::remove(PathOf("a.duplicate.txt").c_str());
  std::string differences;
  for (int v = 1; v < kLogLines - 1; ++v) {
    if (v != middle) differences += DayLine(v) + "\r\n";
  }
  for (int t = 1; t < kTailLines - 1; ++t) differences += TailLine(t) + "\r\n";
  const std::string same = DayLine(0) + "\r\n" + DayLine(middle) + "\r\n" + DayLine(kLogLines - 1) +
                           "\r\n" + TailLine(0) + "\r\n" + TailLine(kTailLines - 1) + "\r\n";
  for (const auto& [name, bytes] : FolderContent{{"a.difference.txt", differences},
                                                 {"b.duplicate.txt", ""},
                                                 {"b.difference.txt", "other\r\n"},
                                                 {"a.samevalue.txt", same}}) {
    ExpectSameBytes(ReadFileBytes(PathOf(name)).value_or("<none>"), bytes, name);
  }
}

}  // namespace
