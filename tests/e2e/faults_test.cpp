// Faults of the system under a run besides a full disk: a standard output that cannot be
// written, memory that runs out, a result file that cannot be created. Each run must end with
// exit code 1 and the report, leave the inputs as they were, and leave exactly what was written
// before the fault.
#include <cstdio>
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
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer maps more address space than any limit that lets it run";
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

}  // namespace
