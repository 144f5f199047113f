#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>

#include "base/crc32c.h"
#include "base/worker_pool.h"
#include "compare/load/load_plan.h"
#include "compare/load/load_sorted_inputs.h"
#include "compare/load/sort_into_runs.h"
#include "compare/read/read_input.h"
#include "platform/platform.h"
#include "support/fresh_folder_test.h"

namespace {

using ReadInputTextTest = FreshFolderTest;

// A file is read in pieces of some MiB, as tasks: at every thread count, whether it fits in one
// piece, fills whole pieces exactly or ends in a short one, the text is the file's bytes.
TEST_F(ReadInputTextTest, GivesTheFileBytesAtEveryThreadCount) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::mt19937 random(14);
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{5}, 8 * kMiB, 8 * kMiB + 1, 24 * kMiB + 12345}) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    WriteFile("in.txt", bytes);
    for (const std::size_t threads : {std::size_t{1}, std::size_t{2}, std::size_t{8}}) {
      const WorkersRunning workers(threads);
      const InputText text = ReadInputText("in.txt");
      ASSERT_EQ(text.size, size) << threads << " threads";
      EXPECT_TRUE(size == 0 || std::memcmp(text.bytes.get(), bytes.data(), size) == 0)
          << size << " bytes, " << threads << " threads";
    }
  }
}

// Asked to stop at the first NUL, a read gives the bytes before it, wherever it falls among the
// pieces that the threads read side by side, and keeps the checksums of the pieces up to the one
// that holds it: what the file holds after them is no part of the text, and must not be compared
// when the file is checked again.
TEST_F(ReadInputTextTest, StopsAtTheFirstNulInAnyPiece) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kNone = ~std::size_t{0};
  const std::size_t size = 24 * kMiB + 12345;
  for (const std::size_t nul :
       {std::size_t{0}, std::size_t{5}, 8 * kMiB - 1, 8 * kMiB, 9 * kMiB + 3, size - 1, kNone}) {
    std::string bytes(size, 'x');
    if (nul != kNone) bytes[nul] = '\0';
    // A later NUL, in the last piece, that must not count.
    if (nul < size - 2) bytes[size - 2] = '\0';
    WriteFile("in.txt", bytes);
    for (const std::size_t threads : {std::size_t{1}, std::size_t{2}, std::size_t{8}}) {
      const WorkersRunning workers(threads);
      platform::InputFile file;
      ASSERT_FALSE(platform::OpenInputFile("in.txt", file));
      std::string text(size, '\0');
      ReadChecksums checksums;
      bool endsAtNul = false;
      const std::size_t got = ReadInputStretch(file, "in.txt", 0, std::span<char>(text),
                                               std::nullopt, &checksums, &endsAtNul);
      platform::CloseInputFile(file);
      const std::string where = std::to_string(nul) + ", " + std::to_string(threads) + " threads";
      EXPECT_EQ(got, nul == kNone ? size : nul) << where;
      EXPECT_EQ(endsAtNul, nul != kNone) << where;
      EXPECT_EQ(checksums.size(), nul == kNone ? 4 : nul / (8 * kMiB) + 1) << where;
      for (std::size_t i = 0; i < checksums.size(); ++i) {
        EXPECT_EQ(checksums[i].offset, i * 8 * kMiB) << where;
        EXPECT_EQ(checksums[i].checksum,
                  Crc32c(bytes.data() + checksums[i].offset, checksums[i].size))
            << where;
      }
    }
  }
}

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
