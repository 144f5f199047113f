/*
 * Runs WriteSummary with standard output sent to a file and compares the start of what it wrote,
 * byte for byte. Each case creates two small inputs, then may age, remove or replace one of them,
 * while the run is filled by hand with other time stamps, so the output shows which source was
 * used. The inputs and the captured file share one fresh folder, deleted after the test.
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

#include "platform/platform.h"
#include "support/test_files.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Standard output of this process goes into the file while the object lives: the platform layer
// writes to the process's standard output handle, so the summary lands there.
class CapturedOutput {
 public:
  // Failure is checked before the switch: a constructor that throws gets no destructor call, so
  // nothing would put standard output back.
  explicit CapturedOutput(const std::string& path) {
#ifdef _WIN32
    saved_ = GetStdHandle(STD_OUTPUT_HANDLE);
    file_ = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    SetStdHandle(STD_OUTPUT_HANDLE, file_);
#else
    // Text still waiting in stdio's buffer would otherwise be flushed after the switch and land in
    // the captured file.
    std::fflush(stdout);
    saved_ = dup(1);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (saved_ < 0 || file < 0) throw std::runtime_error("cannot create " + path);
    dup2(file, 1);
    // Descriptor 1 now refers to the same open file, so this one is no longer needed.
    close(file);
#endif
  }
  // A copy would restore and close the same saved handle a second time.
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  ~CapturedOutput() {
#ifdef _WIN32
    // The old handle goes back first, so standard output never names a closed one.
    SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    CloseHandle(file_);
#else
    // Replacing descriptor 1 also closes the captured file, as it was the last descriptor on it.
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

// Binary mode keeps each CR LF as written. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// What has become of an input since it was read.
enum class Spoiling { kNone, kWrittenIn1975, kRemoved, kReplacedByAFolder };

struct SpoiledCase {
  const char* name;
  Spoiling first, second;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of raw bytes.
void PrintTo(const SpoiledCase& c, std::ostream* os) { *os << c.name; }

const SpoiledCase kSpoiled[] = {
    {"Neither", Spoiling::kNone, Spoiling::kNone},
    {"FirstWrittenBefore1980", Spoiling::kWrittenIn1975, Spoiling::kNone},
    {"FirstRemoved", Spoiling::kRemoved, Spoiling::kNone},
    {"FirstReplacedByAFolder", Spoiling::kReplacedByAFolder, Spoiling::kNone},
    {"SecondRemoved", Spoiling::kNone, Spoiling::kRemoved},
};

class WriteSummaryTest : public testing::TestWithParam<SpoiledCase> {
 protected:
  void SetUp() override {
    // The expected text repeats these paths, so the folder is made absolute with its links
    // resolved.
    folder = std::filesystem::canonical(MakeFreshFolder("linemate-summary-")).string();
  }
  void TearDown() override {
    // The overload with an error code does not throw when the folder cannot be deleted.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // The stream is a temporary, closed at the end of its statement, so the file is complete before
  // its time is changed or it is removed.
  std::string MakeInput(const std::string& name, Spoiling spoiling) const {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::ofstream(path, std::ios::binary) << "x\r\n";
    switch (spoiling) {
      case Spoiling::kNone:
        break;
      case Spoiling::kWrittenIn1975:
        // The file clock's epoch differs between standard libraries, so the date is converted from
        // system time.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::from_sys(
                                                   sys_seconds(sys_days(1975y / June / 1))));
        break;
      case Spoiling::kRemoved:
        std::filesystem::remove(path);
        break;
      case Spoiling::kReplacedByAFolder:
        // The name must be free first: a directory cannot be created over a file.
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        break;
    }
    return path.string();
  }

  std::string folder;
};

// Each input's time stamp and size are those it had when it was read: the summary asks the file
// system for nothing more than the full path, so what became of an input since cannot fail it.
TEST_P(WriteSummaryTest, ShowsEachInputAsItWasRead) {
  const SpoiledCase& c = GetParam();
  const std::string first = MakeInput("a.txt", c.first);
  const std::string second = MakeInput("b.txt", c.second);
  const std::string captured = (std::filesystem::path(folder) / "standard-output").string();
  ComparisonRun run{};
  run.first.lastWrite = {2004, 5, 6, 7, 8, 40};
  run.first.fileSize = 987;
  run.second.lastWrite = {2107, 12, 31, 23, 59, 58};
  run.second.fileSize = 3;
  {
    // The inner block ends the capture, so the file is closed before it is read.
    const CapturedOutput output(captured);
    WriteSummary(first, second, run);
  }
  const std::string out = ReadBytes(captured);
  // Sizes below a thousand: no separator, whatever the locale.
  const std::string expected = first + "\r\n2004/05/06 07:08           987 (input=0)\r\n" + second +
                               "\r\n2107/12/31 23:59             3 (input=0)\r\n\r\n";
  // Only the two input entries and the blank line are compared; what follows is left open. Output
  // that is too short fails the comparison without an exception.
  EXPECT_EQ(out.substr(0, expected.size()), expected);
}

// The names become part of the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Inputs, WriteSummaryTest, testing::ValuesIn(kSpoiled),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
