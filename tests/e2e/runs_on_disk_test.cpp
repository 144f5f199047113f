// Inputs beyond the memory given go through sorted runs in the temporary folder. Where that folder
// cannot take them, where an input changes between its pieces, or where the run is interrupted,
// the run ends without touching a result file, and leaves no temporary file behind.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/comparison_model.h"
#include "support/error_numbers.h"
#include "support/expected_texts.h"
#include "support/failure_report.h"
#include "support/program_test.h"
#include "support/small_disk.h"

#ifndef _WIN32
#include <signal.h>
#endif

namespace {

// A memory budget that sends every input through runs of a KiB or two.
constexpr const char* kTinyMemory = "4K";

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "2024-06-11 entry " + std::to_string(std::int64_t{i} * 7919 % count) + "\r\n";
  return text;
}

// The environment that points the program's temporary folder at path.
Environment TemporaryFolderAt(const std::string& path) {
  if (kOnWindows) return {{"LINEMATE_MEMORY", kTinyMemory}, {"TMP", path}, {"TEMP", path}};
  return {{"LINEMATE_MEMORY", kTinyMemory}, {"TMPDIR", path}};
}

class RunsOnDisk : public ProgramTest {
 protected:
  void TearDown() override {
    if (!mountedAt_.empty() && !UnmountSmallDisk(mountedAt_)) {
      ADD_FAILURE() << "cannot unmount " << mountedAt_;
    }
    ProgramTest::TearDown();
  }

  // The inputs, and results of an earlier run that a failed run must leave as they are.
  void WriteInputsAndEarlierResults() {
    Write("a.txt", NumberedLines(20000));
    Write("b.txt", NumberedLines(300));
    Write("a.samevalue.txt", "earlier\r\n");
  }

  void ExpectInputsAndEarlierResults(const std::string& temporaryFolder) {
    FolderContent expected = {{"a.txt", NumberedLines(20000)},
                              {"b.txt", NumberedLines(300)},
                              {"a.samevalue.txt", "earlier\r\n"}};
    if (!temporaryFolder.empty()) expected[temporaryFolder + "/"] = "";
    ExpectFolder(expected);
  }

  std::string mountedAt_;
};

enum class TemporaryFault { kMissing, kFileInTheWay, kFull };

struct FaultCase {
  const char* name;
  TemporaryFault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const FaultCase kFaults[] = {{"Missing", TemporaryFault::kMissing},
                             {"FileInTheWay", TemporaryFault::kFileInTheWay},
                             {"Full", TemporaryFault::kFull}};

class TemporaryFolderFault : public RunsOnDisk, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TemporaryFolderFault, EndsTheRunBeforeAnyResultFile) {
  WriteInputsAndEarlierResults();
  std::string folderEntry;  // what the fault leaves in the test's folder
  std::string messageLine;
  switch (GetParam().fault) {
    case TemporaryFault::kMissing:
      messageLine = kPathNotFound + ".";
      break;
    case TemporaryFault::kFileInTheWay:
      Write("tmp", "");
      messageLine = kPathNotFound + ".";
      break;
    case TemporaryFault::kFull:
      MakeFolder("tmp");
      folderEntry = "tmp";
      if (auto reason = MountSmallDisk(PathOf("tmp"), 4 * kDiskPage)) GTEST_SKIP() << *reason;
      mountedAt_ = PathOf("tmp");
      messageLine = IoErrorLine(kDiskFullError);
      break;
  }
  const ProgramRun run = Run({"a.txt", "b.txt"}, TemporaryFolderAt(PathOf("tmp")));
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectFailureReport(run.err, "TextFileError", messageLine);
  EXPECT_NE(run.err.find(" 00000060 "), std::string::npos) << run.err;
  if (GetParam().fault == TemporaryFault::kFileInTheWay) {
    ExpectFolder({{"a.txt", NumberedLines(20000)},
                  {"b.txt", NumberedLines(300)},
                  {"a.samevalue.txt", "earlier\r\n"},
                  {"tmp", ""}});
  } else {
    ExpectInputsAndEarlierResults(folderEntry);
  }
  if (!folderEntry.empty()) {
    EXPECT_EQ(ListFolder(PathOf("tmp")), std::vector<std::string>{}) << "a temporary file was left";
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, TemporaryFolderFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The results through runs in a folder of the test's own, which is empty again afterwards.
TEST_F(RunsOnDisk, LeaveTheTemporaryFolderEmpty) {
  const std::string first = NumberedLines(20000) + "tail without a line end";
  const std::string second = NumberedLines(3000) + std::string(5000, 'L') + "\r\n";
  Write("a.txt", first);
  Write("b.txt", second);
  MakeFolder("tmp");
  FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
  ExpectRun(Run({"a.txt", "b.txt"}, TemporaryFolderAt(PathOf("tmp"))), 0,
            Summary("a.txt", "b.txt", expected), "");
  expected["tmp/"] = "";
  ExpectFolder(expected);
  EXPECT_EQ(ListFolder(PathOf("tmp")), std::vector<std::string>{}) << "a temporary file was left";
}

#ifndef _WIN32

// Another program writes to the first input while it is read in pieces: its pieces would mix the
// old content with the new, so the run ends with the report instead. (Windows lets nobody write to
// a file that the program holds open for reading.)
TEST_F(RunsOnDisk, InputChangingBetweenPiecesEndsTheRun) {
  WriteInputsAndEarlierResults();
  std::atomic<bool> done{false};
  std::thread writer([this, &done] {
    std::ofstream out(PathOf("a.txt"), std::ios::binary | std::ios::app);
    while (!done) {
      out << "appended\r\n" << std::flush;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const ProgramRun run = Run({"a.txt", "b.txt"}, TemporaryFolderAt(folder));
  done = true;
  writer.join();
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectFailureReport(run.err, "InputOpenError",
                      kOpenHead + PathOf("a.txt") + kOpenMiddle + kInputChanged + ".");
  EXPECT_FALSE(std::filesystem::exists(PathOf("a.difference.txt")));
  EXPECT_EQ(ReadFileBytes(PathOf("a.samevalue.txt")), "earlier\r\n");
}

// Ctrl-C or SIGTERM in the middle of the runs: the program ends as the signal ends it, with no
// temporary file left and every result file as it was.
TEST_F(RunsOnDisk, InterruptedRunLeavesNoTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    Write("a.txt", NumberedLines(400000));
    Write("b.txt", NumberedLines(300));
    Write("a.samevalue.txt", "earlier\r\n");
    MakeFolder("tmp");
    ChildSetup setup;
    setup.extra = TemporaryFolderAt(PathOf("tmp"));
    bool writingRuns = false;
    setup.whileRunning = [this, signal, &writingRuns](int child) {
      // Once a temporary file is open, the runs are being written.
      const std::string fds = "/proc/" + std::to_string(child) + "/fd";
      for (int wait = 0; wait < 2000 && !writingRuns; ++wait) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
          const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
          if (target.starts_with(PathOf("tmp"))) writingRuns = true;
        }
        if (!writingRuns) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      kill(child, signal);
    };
    const ProgramRun run = RunProgramWith(folder, {"a.txt", "b.txt"}, setup);
    ASSERT_TRUE(writingRuns) << "the run never opened a temporary file";
    // The support's spawn shows a signal as 128 + its number, as a shell does.
    ASSERT_EQ(run.exitCode, 128 + signal) << "the run did not end by the signal";
    EXPECT_EQ(ListFolder(PathOf("tmp")), std::vector<std::string>{}) << "a temporary file was left";
    EXPECT_EQ(ReadFileBytes(PathOf("a.samevalue.txt")), "earlier\r\n");
    EXPECT_FALSE(std::filesystem::exists(PathOf("a.difference.txt")));
    std::filesystem::remove_all(PathOf("tmp"));
  }
}

#endif

}  // namespace
