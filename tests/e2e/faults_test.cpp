// Faults of the system under a run besides a full disk: a standard output that cannot be
// written, memory that runs out, a result file that cannot be created. Each run must end with
// exit code 1 and the report, leave the inputs as they were, and leave exactly what was written
// before the fault.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "support/comparison_model.h"
#include "support/error_numbers.h"
#include "support/expected_texts.h"
#include "support/failure_report.h"
#include "support/program_test.h"

namespace {

#ifdef _WIN32
const std::string kFullDevice = "Z:\\dev\\full";  // the Unix device, as Wine shows it
#else
const std::string kFullDevice = "/dev/full";
#endif

bool CanOpenForWriting(const std::string& path) {
  std::FILE* const file = std::fopen(path.c_str(), "ab");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

const std::string kFruitA = "pear\r\napple\r\nfig\r\napple\r\nkiwi\r\n";
const std::string kFruitB = "fig\r\nplum\r\napple\r\ngrape\r\nfig\r\nfig\r\nlime\r\n";

struct OutputCase {
  const char* name;
  OutputKind kind;
  int error;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

const OutputCase kOutputs[] = {
    {"DeviceFull", OutputKind::kFile, kDiskFullError},
    {"Closed", OutputKind::kClosed, kNoHandleError},
    {"ReaderGone", OutputKind::kBrokenPipe, kReaderGoneError},
};

class StandardOutputFails : public ProgramTest, public ::testing::WithParamInterface<OutputCase> {
 protected:
  ChildSetup Setup() const {
    ChildSetup setup;
    setup.output = GetParam().kind;
    setup.outputPath = kFullDevice;
    return setup;
  }
};

// The summary is the first output of a comparison of two inputs with lines, so the result files
// are complete when it fails.
TEST_P(StandardOutputFails, AtTheSummary) {
  if (GetParam().kind == OutputKind::kFile && !CanOpenForWriting(kFullDevice)) {
    GTEST_SKIP() << "no " << kFullDevice << " here";
  }
  Write("a.txt", kFruitA);
  Write("b.txt", kFruitB);
  const ProgramRun run = RunProgramWith(folder, {"a.txt", "b.txt"}, Setup());
  EXPECT_EQ(run.exitCode, 1);
  ExpectFailureReport(run.err, "TextFileError", IoErrorLine(GetParam().error));
  ExpectFolder(ModelFolder("a.txt", kFruitA, "b.txt", kFruitB));
}

// The line for an empty first input fails before the second is read: no result file is
// created, and those of an earlier run stay as they were.
TEST_P(StandardOutputFails, AtTheLineForAnEmptyInput) {
  if (GetParam().kind == OutputKind::kFile && !CanOpenForWriting(kFullDevice)) {
    GTEST_SKIP() << "no " << kFullDevice << " here";
  }
  Write("a.txt", "");
  Write("b.txt", kFruitB);
  Write("a.duplicate.txt", "earlier\r\n");
  Write("a.samevalue.txt", "earlier\r\n");
  const ProgramRun run = RunProgramWith(folder, {"a.txt", "b.txt"}, Setup());
  EXPECT_EQ(run.exitCode, 1);
  ExpectFailureReport(run.err, "TextFileError", IoErrorLine(GetParam().error));
  ExpectFolder({{"a.txt", ""},
                {"b.txt", kFruitB},
                {"a.duplicate.txt", "earlier\r\n"},
                {"a.samevalue.txt", "earlier\r\n"}});
}

INSTANTIATE_TEST_SUITE_P(Outputs, StandardOutputFails, ::testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

// Far above what the program needs to start and compare small files, far below the inputs.
constexpr std::uint64_t kAddressSpace = 32 * 1024 * 1024;

struct MemoryCase {
  const char* name;
  std::uint64_t firstSize, secondSize;  // bytes of NUL, or of LF when lines is set
  bool lines;                           // the first input is all line ends: its text fits
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

const MemoryCase kMemoryCases[] = {
    {"FirstInputBeyondTheLimit", 2 * kAddressSpace, 3, false},
    {"SecondInputAfterAnEmptyFirst", 0, 2 * kAddressSpace, false},
    // 16 bytes of line list for each byte of text.
    {"LinesOfTheFirstBeyondTheLimit", kAddressSpace / 8, 3, true},
};

class MemoryRunsOut : public ProgramTest, public ::testing::WithParamInterface<MemoryCase> {};

// The inputs are loaded before any result file is created, so the results of an earlier run
// stay as they were.
TEST_P(MemoryRunsOut, BeforeAnyResultFile) {
  if (kOnWindows) GTEST_SKIP() << "Windows gives a test no address-space limit for a child";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers map more address space than any limit that lets them run";
#endif
  const MemoryCase& c = GetParam();
  const std::string first = c.lines ? std::string(c.firstSize, '\n') : "";
  if (c.lines) {
    Write("a.txt", first);
  } else {
    WriteOfSize("a.txt", c.firstSize);
  }
  WriteOfSize("b.txt", c.secondSize);
  Write("a.difference.txt", "earlier\r\n");
  ChildSetup limited;
  limited.addressSpaceLimit = kAddressSpace;
  const ProgramRun run = RunProgramWith(folder, {"a.txt", "b.txt"}, limited);
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, c.firstSize == 0 ? "\"a.txt\"" + kZeroLines + "\r\n" : "",
                  "standard output");
  ExpectFailureReport(run.err, "OutOfMemory", kOutOfMemory + ".");
  ExpectFolder({{"a.txt", c.lines ? first : std::string(c.firstSize, '\0')},
                {"b.txt", std::string(c.secondSize, '\0')},
                {"a.difference.txt", "earlier\r\n"}});
}

INSTANTIATE_TEST_SUITE_P(Inputs, MemoryRunsOut, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

using MemoryLimits = ProgramTest;

// Every limit from too little to start the program to enough for the whole run, in steps of
// 64 KiB: each run either completes, or ends with the memory report having touched no result
// file. Memory running out in the failure path itself, or after result files were emptied, would
// show here. Below some limit the system cannot even load the program; that must stay below
// every limit at which the program ran.
TEST_F(MemoryLimits, EachRunCompletesOrReportsWithoutTouchingResults) {
  if (kOnWindows) GTEST_SKIP() << "Windows gives a test no address-space limit for a child";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers map more address space than any limit that lets them run";
#endif
  const FolderContent completed = ModelFolder("a.txt", kFruitA, "b.txt", kFruitB);
  const FolderContent earlier = {{"a.txt", kFruitA},
                                 {"b.txt", kFruitB},
                                 {"a.duplicate.txt", "earlier\r\n"},
                                 {"a.difference.txt", "earlier\r\n"},
                                 {"b.duplicate.txt", "earlier\r\n"},
                                 {"b.difference.txt", "earlier\r\n"},
                                 {"a.samevalue.txt", "earlier\r\n"}};
  int completedRuns = 0;
  int reportedRuns = 0;
  for (std::uint64_t limit = 2 << 20; limit <= 16 << 20; limit += 64 << 10) {
    SCOPED_TRACE("address space " + std::to_string(limit) + " bytes");
    for (const auto& [name, bytes] : earlier) Write(name, bytes);
    ChildSetup limited;
    limited.addressSpaceLimit = limit;
    const ProgramRun run = RunProgramWith(folder, {"a.txt", "b.txt"}, limited);
    // The system's loader ends a program that it cannot load with 127, a code linemate never uses.
    const bool loaded = run.exitCode != 127;
    if (!loaded && completedRuns + reportedRuns == 0) {
      ExpectFolder(earlier);
    } else if (run.exitCode == 0) {
      ++completedRuns;
      ExpectSameBytes(run.out, Summary("a.txt", "b.txt", completed), "standard output");
      ExpectFolder(completed);
    } else {
      ++reportedRuns;
      EXPECT_EQ(run.exitCode, 1);
      ExpectSameBytes(run.out, "", "standard output");
      ExpectFailureReport(run.err, "OutOfMemory", kOutOfMemory + ".");
      ExpectFolder(earlier);
    }
    if (HasFailure()) break;
  }
  // The range must reach both ends, or it shows nothing.
  EXPECT_GT(completedRuns, 0);
  EXPECT_GT(reportedRuns, 0);
}

// An input beyond what the lines of a list can address is refused from its size: it is not read,
// and the memory it would have taken is never asked for.
TEST_F(MemoryLimits, InputBeyondTheAddressableSizeIsNotRead) {
  Write("a.txt", "x\r\n");
  Write("b.txt", "x\r\n");
  Write("a.difference.txt", "earlier\r\n");
  constexpr std::uint64_t kBeyond = (std::uint64_t{1} << 40) + 1;  // 1 TiB, one byte past the limit
  WriteOfSize("b.txt", kBeyond);
  const ProgramRun run = Run({"a.txt", "b.txt"});
  std::remove(PathOf("b.txt").c_str());
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectFailureReport(run.err, "OutOfMemory", kOutOfMemory + ".");
  ExpectFolder({{"a.txt", "x\r\n"}, {"a.difference.txt", "earlier\r\n"}});
  if (!kOnWindows) {
    EXPECT_LT(run.peakMemory, std::uint64_t{256} << 20);
  }
}

using FileSizeLimit = ProgramTest;

// A limit on the size of the files the program writes makes its writes fail, which is reported
// as any failed write is, instead of the signal ending the program without a word.
TEST_F(FileSizeLimit, EndsTheRunWithTheReport) {
  if (kOnWindows) {
    GTEST_SKIP() << "Windows has no limit on the size of a program's files; under Wine the "
                    "limit's signal ends Wine itself, below any Windows program";
  }
  std::string lines;
  for (int i = 0; i < 100000; ++i) lines += "line " + std::to_string(i) + "\r\n";
  Write("a.txt", lines);
  Write("b.txt", "other\r\n");
  ChildSetup limited;
  limited.fileSizeLimit = 64 * 512;
  const ProgramRun run = RunProgramWith(folder, {"a.txt", "b.txt"}, limited);
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectFailureReport(run.err, "TextFileError", IoErrorLine(kFileTooLargeError));
  const std::optional<std::string> differences = ReadFileBytes(PathOf("a.difference.txt"));
  ASSERT_TRUE(differences);
  EXPECT_EQ(differences->size(), limited.fileSizeLimit) << "the file holds what fitted";
}

}  // namespace
