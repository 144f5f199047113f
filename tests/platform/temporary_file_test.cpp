// The run's temporary files: what is written comes back, from several threads at once too; they
// land in the temporary folder that the environment names and leave no file there behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include "platform/posix_temporary.h"
#endif

#include "platform/platform.h"
#include "support/test_files.h"

namespace {

using platform::TemporaryFile;

#ifdef _WIN32
constexpr const char* kFolderVariable = "TMP";  // the first that GetTempPathA reads
#else
constexpr const char* kFolderVariable = "TMPDIR";
#endif

// None removes the variable.
void SetFolderVariable(const std::optional<std::string>& value) {
#ifdef _WIN32
  SetEnvironmentVariableA(kFolderVariable, value ? value->c_str() : nullptr);
  _putenv_s(kFolderVariable, value ? value->c_str() : "");
#else
  if (value) {
    setenv(kFolderVariable, value->c_str(), 1);
  } else {
    unsetenv(kFolderVariable);
  }
#endif
}

// The names that a creator leaves in the folder.
std::vector<std::string> LeftNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

using CreateFunction = std::optional<platform::SystemError> (*)(TemporaryFile&);

struct Creator {
  const char* name;
  CreateFunction create;
};

void PrintTo(const Creator& creator, std::ostream* out) { *out << creator.name; }

// Every way the platform makes a temporary file; the POSIX one that names the file is what
// systems without unnamed files take, so it is tested here too.
const Creator kCreators[] = {
    {"Default", platform::CreateTemporaryFile},
#ifndef _WIN32
    {"Named", platform::CreateNamedTemporaryFile},
#endif
};

class TemporaryFileTest : public testing::TestWithParam<Creator> {
 protected:
  void SetUp() override {
    const char* const saved = std::getenv(kFolderVariable);
    if (saved != nullptr) savedFolder = saved;
    folder = MakeFreshFolder("linemate-temporary-test-");
    SetFolderVariable(folder.string());
  }

  void TearDown() override {
    SetFolderVariable(savedFolder);
    std::filesystem::remove_all(folder);
  }

  TemporaryFile Create() {
    TemporaryFile file;
    const auto error = GetParam().create(file);
    EXPECT_FALSE(error.has_value()) << "error " << (error ? error->number : 0);
    return file;
  }

  static std::string ReadBack(const TemporaryFile& file, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '?');
    std::size_t got = 0;
    const auto error = platform::ReadTemporaryPiece(file, offset, bytes, got);
    EXPECT_FALSE(error.has_value());
    bytes.resize(got);
    return bytes;
  }

  std::filesystem::path folder;

 private:
  std::optional<std::string> savedFolder;
};

TEST_P(TemporaryFileTest, GivesBackWhatWasWrittenWhereverItWasWritten) {
  TemporaryFile file = Create();
  ASSERT_NE(file.handle, -1);
  const std::string distant(100000, 'z');
  ASSERT_FALSE(platform::WriteTemporaryPiece(file, 1 << 20, distant).has_value());
  ASSERT_FALSE(platform::WriteTemporaryPiece(file, 0, "head").has_value());
  ASSERT_FALSE(platform::WriteTemporaryPiece(file, 2, "AD").has_value());
  EXPECT_EQ(ReadBack(file, 0, 4), "heAD");
  EXPECT_EQ(ReadBack(file, 4, 4), std::string(4, '\0'));  // a gap reads as zeros
  EXPECT_EQ(ReadBack(file, 1 << 20, distant.size()), distant);
  // Past the end, what there is.
  EXPECT_EQ(ReadBack(file, (1 << 20) + distant.size() - 3, 10), "zzz");
  EXPECT_EQ(ReadBack(file, 5 << 20, 10), "");
  platform::CloseTemporaryFile(file);
  EXPECT_EQ(file.handle, -1);
}

TEST_P(TemporaryFileTest, SeveralThreadsWriteTheirOwnStretchesAtOnce) {
  TemporaryFile file = Create();
  constexpr std::size_t kThreads = 8;
  constexpr std::size_t kPieces = 64;
  constexpr std::size_t kPiece = 4099;  // odd, so that no piece starts on a page
  std::vector<std::thread> writers;
  for (std::size_t t = 0; t < kThreads; ++t) {
    writers.emplace_back([&file, t] {
      for (std::size_t p = 0; p < kPieces; ++p) {
        const std::size_t index = p * kThreads + t;
        const std::string piece(kPiece, static_cast<char>('A' + index % 53));
        EXPECT_FALSE(platform::WriteTemporaryPiece(file, index * kPiece, piece).has_value());
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  const std::string all = ReadBack(file, 0, kThreads * kPieces * kPiece + 1);
  ASSERT_EQ(all.size(), kThreads * kPieces * kPiece);
  for (std::size_t index = 0; index < kThreads * kPieces; ++index) {
    ASSERT_EQ(all.substr(index * kPiece, kPiece),
              std::string(kPiece, static_cast<char>('A' + index % 53)))
        << "piece " << index;
  }
  platform::CloseTemporaryFile(file);
}

// Natively the file has no name from the moment it is made; on Windows it keeps its name while it
// is open, and the system removes it when it is closed.
TEST_P(TemporaryFileTest, LandsInTheNamedFolderAndLeavesNothingThere) {
  TemporaryFile file = Create();
  ASSERT_FALSE(platform::WriteTemporaryPiece(file, 0, std::string(70000, 'x')).has_value());
#ifdef _WIN32
  const std::vector<std::string> names = LeftNames(folder);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("linemate-", 0), 0u) << names[0];
  EXPECT_EQ(names[0].substr(names[0].size() - 4), ".tmp") << names[0];
#else
  EXPECT_EQ(LeftNames(folder), std::vector<std::string>());
  // The kernel still knows where the file is.
  const std::string where =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file.handle)).string();
  EXPECT_EQ(where.rfind(folder.string() + "/", 0), 0u) << where;
#endif
  platform::CloseTemporaryFile(file);
  EXPECT_EQ(LeftNames(folder), std::vector<std::string>());
}

TEST_P(TemporaryFileTest, FolderThatCannotHoldItIsAnError) {
  WriteFileBytes((folder / "plain").string(), "a file, not a folder");
  const struct {
    std::filesystem::path tried;
    platform::ErrorCondition condition;
  } kCases[] = {
      {folder / "missing", platform::ErrorCondition::kMissingDirectory},
      {folder / "missing" / "deeper", platform::ErrorCondition::kMissingDirectory},
      {folder / "plain", platform::ErrorCondition::kMissingDirectory},
  };
  for (const auto& tried : kCases) {
    SetFolderVariable(tried.tried.string());
    TemporaryFile file;
    const auto error = GetParam().create(file);
    ASSERT_TRUE(error.has_value()) << tried.tried;
    EXPECT_EQ(error->condition, tried.condition) << tried.tried << ": error " << error->number;
    EXPECT_EQ(file.handle, -1);
  }
}

#ifndef _WIN32
TEST_P(TemporaryFileTest, FolderWithoutWriteRightIsAccessDenied) {
  const std::filesystem::path locked = folder / "locked";
  std::filesystem::create_directory(locked);
  std::filesystem::permissions(
      locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  std::FILE* probe = std::fopen((locked / "probe").c_str(), "w");
  if (probe != nullptr) {
    std::fclose(probe);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    GTEST_SKIP() << "this user writes into folders without write right (root)";
  }
  SetFolderVariable(locked.string());
  TemporaryFile file;
  const auto error = GetParam().create(file);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->condition, platform::ErrorCondition::kAccessDenied);
}

// A run ended by SIGTERM while it makes named files leaves none of them: the handler removes the
// one whose name exists at that instant, and the process still ends by the signal.
TEST_P(TemporaryFileTest, TerminationLeavesNoFileAndEndsByTheSignal) {
  for (int trial = 0; trial < 20; ++trial) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      platform::CleanUpOnInterrupt();
      for (;;) {
        TemporaryFile file;
        if (GetParam().create(file)) _exit(2);
        platform::CloseTemporaryFile(file);
      }
    }
    const timespec pause{0, 1000000L + trial * 200000L};
    nanosleep(&pause, nullptr);
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    ASSERT_EQ(LeftNames(folder), std::vector<std::string>()) << "trial " << trial;
  }
}
#endif

INSTANTIATE_TEST_SUITE_P(Creators, TemporaryFileTest, testing::ValuesIn(kCreators),
                         [](const testing::TestParamInfo<Creator>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
