#include "compare/load/load_sorted_lines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>

#include "base/worker_pool.h"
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

}  // namespace
