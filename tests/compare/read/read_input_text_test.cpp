#include "compare/read/read_input_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>

#include "base/crc32c.h"
#include "base/worker_pool.h"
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

}  // namespace
