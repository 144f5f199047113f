// Faults of the system under a run besides a full disk: a standard output that cannot be
// written, memory that runs out, a result file that cannot be created. Each run must end with
// exit code 1 and the report, leave the inputs as they were, and leave exactly what was written
// before the fault.
#include <cstdint>
#include <cstdio>
#include <fstream>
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

// Lines of a log: a shared head, values with repeats, the two inputs overlapping in part.
std::string LogLines(unsigned seed, std::uint64_t bytes) {
  std::string text;
  std::uint64_t value = seed;
  while (text.size() < bytes) {
    value = value * 6364136223846793005ull + 1442695040888963407ull;
    text += "2024-06-11 10:00:00 request " + std::to_string((value >> 33) % 900000) + "\r\n";
  }
  return text;
}

// The inputs are made when the case runs: made for the list of cases, they would take their
// memory in every test of this program.
struct MemoryCase {
  const char* name;
  std::string (*first)();
  std::string (*second)();
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

const MemoryCase kMemoryCases[] = {
    {"FirstInputBeyondTheLimit", [] { return LogLines(1, 2 * kAddressSpace); },
     [] { return LogLines(2, 1 << 20); }},
    {"SecondInputBeyondTheLimitAfterAnEmptyFirst", [] { return std::string(); },
     [] { return LogLines(3, 2 * kAddressSpace); }},
    // 16 bytes of line list for each byte of text.
    {"LinesOfTheFirstBeyondTheLimit", [] { return std::string(kAddressSpace / 4, '\n'); },
     [] { return std::string("a\r\n"); }},
};

class MemoryLimit : public ProgramTest, public ::testing::WithParamInterface<MemoryCase> {};

// Inputs and lists that the memory cannot hold go through sorted runs on disk: the results are
// those of a comparison in memory.
TEST_P(MemoryLimit, InputsBeyondItAreSortedThroughRuns) {
  if (kOnWindows) GTEST_SKIP() << "Windows gives a test no address-space limit for a child";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers map more address space than any limit that lets them run";
#endif
  const std::string first = GetParam().first();
  const std::string second = GetParam().second();
  Write("a.txt", first);
  Write("b.txt", second);
  const FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
  ChildSetup limited;
  limited.addressSpaceLimit = kAddressSpace;
  // Each thread's stack takes 8 MiB of address space: two leave room for the data.
  limited.extra = {{"LINEMATE_THREADS", "2"}};
  const ProgramRun run = RunProgramWith(folder, {"a.txt", "b.txt"}, limited);
  const std::string out = ZeroLinesLineOf("a.txt", first) + ZeroLinesLineOf("b.txt", second);
  ExpectRun(run, 0, out + Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, MemoryLimit, ::testing::ValuesIn(kMemoryCases),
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

// An input far beyond the memory given is read a piece at a time, and no further than the NUL
// byte that ends its text: a sparse file of 4 GiB costs a few MiB of memory.
TEST_F(MemoryLimits, InputBeyondTheBudgetIsReadOnlyToTheEndOfItsText) {
  Write("a.txt", "x\r\ny\r\n");
  constexpr std::uint64_t kBeyond = std::uint64_t{4} << 30;
  WriteOfSize("b.txt", kBeyond);
  {
    std::fstream head(PathOf("b.txt"), std::ios::in | std::ios::out | std::ios::binary);
    head.write("x\r\n", 3);  // and then NUL bytes
  }
  ChildSetup setup;
  setup.extra = {{"LINEMATE_MEMORY", "64M"}};
  const ProgramRun run = RunProgramWith(folder, {"a.txt", "b.txt"}, setup);
  std::remove(PathOf("b.txt").c_str());
  EXPECT_EQ(run.exitCode, 0);
  ExpectSameBytes(run.err, "", "standard error");
  EXPECT_EQ(ReadFileBytes(PathOf("a.samevalue.txt")), "x\r\n");
  EXPECT_EQ(ReadFileBytes(PathOf("a.difference.txt")), "y\r\n");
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

// Results of an earlier run, each longer than the one this run would write: the run that fails
// midway leaves each file a head of its new lines, with no byte of the earlier content after it.
TEST_F(FileSizeLimit, LeavesNoEarlierBytesBehindAShorterResult) {
  if (kOnWindows) {
    GTEST_SKIP() << "Windows has no limit on the size of a program's files; under Wine the "
                    "limit's signal ends Wine itself, below any Windows program";
  }
  std::string first = "apple\r\napple\r\nfig\r\n";
  for (int i = 0; i < 20000; ++i) first += "line " + std::to_string(i) + "\r\n";
  const std::string second = "fig\r\nkiwi\r\nplum\r\nplum\r\n";
  Write("a.txt", first);
  Write("b.txt", second);
  const FolderContent complete = ModelFolder("a.txt", first, "b.txt", second);
  std::string earlier;
  while (earlier.size() <= complete.at("a.difference.txt").size()) earlier += "earlier\r\n";
  for (const auto& [name, bytes] : complete) {
    if (name != "a.txt" && name != "b.txt") Write(name, earlier);
  }
  ChildSetup limited;
  limited.fileSizeLimit = 64 * 512;
  const ProgramRun run = RunProgramWith(folder, {"a.txt", "b.txt"}, limited);
  EXPECT_EQ(run.exitCode, 1);
  ExpectFailureReport(run.err, "TextFileError", IoErrorLine(kFileTooLargeError));
  for (const auto& [name, bytes] : complete) {
    const std::optional<std::string> left = ReadFileBytes(PathOf(name));
    ASSERT_TRUE(left) << name;
    EXPECT_TRUE(bytes.starts_with(*left)) << name << " is no head of its lines: " << left->size()
                                          << " bytes, " << bytes.size() << " in full";
  }
  EXPECT_EQ(ReadFileBytes(PathOf("a.difference.txt"))->size(), limited.fileSizeLimit);
}

}  // namespace
