/*
 * Runs WriteSummary on two real files, one of them spoiled, and checks both the RunFailure it
 * raises and the exact bytes it had written by then. Each row of the case table says what happens
 * to either input. The fixture builds the inputs in a fresh folder, CapturedOutput diverts
 * standard output to a file beside them, and that file is read back once the diversion has ended.
 */
#include "report/write_summary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "base/run_failure.h"
#include "platform/platform.h"
#include "support/test_files.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Standard output of this process goes into the file while the object lives: the platform layer
// writes to the process's standard output handle, so the summary lands there.
class CapturedOutput {
 public:
  explicit CapturedOutput(const std::string& path) {
#ifdef _WIN32
    saved_ = GetStdHandle(STD_OUTPUT_HANDLE);
    file_ = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    SetStdHandle(STD_OUTPUT_HANDLE, file_);
#else
    // Text still buffered by stdio would otherwise reach descriptor 1 after the switch and end up
    // in the captured file.
    std::fflush(stdout);
    saved_ = dup(1);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Checked before descriptor 1 is replaced: a constructor that throws gets no destructor call,
    // so nothing would put standard output back.
    if (saved_ < 0 || file < 0) throw std::runtime_error("cannot create " + path);
    dup2(file, 1);
    close(file);
#endif
  }
  // A copy would restore and close the same handles a second time.
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  ~CapturedOutput() {
#ifdef _WIN32
    SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    CloseHandle(file_);
#else
    dup2(saved_, 1);
    close(saved_);
#endif
  }

 private:
#ifdef _WIN32
  HANDLE saved_;
  HANDLE file_;
#else
  int saved_;
#endif
};

// Binary mode keeps each CR LF as two bytes on Windows too. A file that cannot be opened reads as
// an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// 日付に変換できない値が渡されました
const std::string kTimeStampMessage =
    "\x93\xFA\x95\x74\x82\xC9\x95\xCF\x8A\xB7\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x92\x6C\x82\xAA\x93"
    "\x6E\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD";

// What has become of an input since the argument tests passed it.
enum class Spoiling { kNone, kWrittenIn1975, kWrittenIn2108, kRemoved, kReplacedByFolder };

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct LostStampCase {
  const char* name;
  Spoiling first, second;
};

void PrintTo(const LostStampCase& c, std::ostream* os) { *os << c.name; }

// Each row spoils exactly one input; the test relies on this when it works out the expected text
// from the first input alone.
const LostStampCase kLostStamps[] = {
    {"FirstWrittenBefore1980", Spoiling::kWrittenIn1975, Spoiling::kNone},
    {"FirstWrittenAfter2107", Spoiling::kWrittenIn2108, Spoiling::kNone},
    {"FirstRemoved", Spoiling::kRemoved, Spoiling::kNone},
    {"FirstReplacedByAFolder", Spoiling::kReplacedByFolder, Spoiling::kNone},
    {"SecondWrittenBefore1980", Spoiling::kNone, Spoiling::kWrittenIn1975},
};

class WriteSummaryTest : public testing::TestWithParam<LostStampCase> {
 protected:
  void SetUp() override {
    platform::StartUp();  // the time-zone offset and the separator
    // The test expects this path unchanged in the output, so it is made absolute and free of
    // symbolic links first.
    folder = std::filesystem::canonical(MakeFreshFolder("linemate-summary-")).string();
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // A file of three bytes last written at 2004-05-06 07:08:41 UTC, then spoiled.
  std::string MakeInput(const std::string& name, Spoiling spoiling) const {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    // The temporary stream closes at the end of this statement, so no late write can disturb the
    // time set below.
    std::ofstream(path, std::ios::binary) << "x\r\n";
    const auto at = [&path](sys_seconds time) {
      std::filesystem::last_write_time(path,
                                       std::filesystem::file_time_type::clock::from_sys(time));
    };
    at(sys_days(2004y / May / 6) + 7h + 8min + 41s);
    switch (spoiling) {
      case Spoiling::kNone:
        break;
      case Spoiling::kWrittenIn1975:
        at(sys_days(1975y / June / 1) + 12h);
        break;
      case Spoiling::kWrittenIn2108:
        at(sys_days(2108y / June / 1) + 12h);
        break;
      case Spoiling::kRemoved:
        std::filesystem::remove(path);
        break;
      case Spoiling::kReplacedByFolder:
        // The file has to go first, since a folder cannot be created under a name that is taken.
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        break;
    }
    return path.string();
  }

  std::string folder;
};

// The test runs with TZ=UTC; an empty ComparisonRun has line counts 0, so the count width is 1.
TEST_P(WriteSummaryTest, LostTimeStampEndsTheSummaryAfterTheFullPathLine) {
  const LostStampCase& c = GetParam();
  const std::string first = MakeInput("a.txt", c.first);
  const std::string second = MakeInput("b.txt", c.second);
  const std::string captured = (std::filesystem::path(folder) / "standard-output").string();
  const ComparisonRun run{};
  std::optional<RunFailure> failure;
  {
    // The inner block restores standard output before the assertions, whose messages would
    // otherwise go into the captured file.
    const CapturedOutput output(captured);
    try {
      WriteSummary(first, second, run);
    } catch (const RunFailure& raised) {
      failure = raised;
    }
  }
  const std::string out = ReadBytes(captured);

  // Stops here without a failure, because the checks below dereference it.
  ASSERT_TRUE(failure.has_value()) << "no failure; the summary was: " << out;
  EXPECT_EQ(failure->kind, FailureKind::kTimeStamp);
  EXPECT_EQ(failure->point, FailurePoint::kFormTimeStamp);
  EXPECT_EQ(MessageText(*failure), kTimeStampMessage);
  // The full path comes from the name alone; nothing of the input line follows it.
  std::string expected = first + "\r\n";
  // With only the second input spoiled, the first one's line is complete: 07:08:41 appears as
  // 07:08, and 3 is the size of "x\r\n". The output then ends after the second path.
  if (c.first == Spoiling::kNone) {
    expected += "2004/05/06 07:08             3 (input=0)\r\n" + second + "\r\n";
  }
  EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, WriteSummaryTest, testing::ValuesIn(kLostStamps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
