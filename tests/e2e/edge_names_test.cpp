// File arguments at the edges of what names can be: blanks, double-byte characters, folder
// segments that lead up and down again, and names longer than the system's path limit.
#include <ostream>
#include <string>

#include "support/comparison_model.h"
#include "support/error_numbers.h"
#include "support/expected_texts.h"
#include "support/failure_report.h"
#include "support/program_test.h"

namespace {

const std::string kSub = std::string("sub") + kPathSeparator;
const std::string kUp = std::string("..") + kPathSeparator;

// Each argument is a prefix of folder segments and a file name; the segments always lead back to
// the test's folder, so every file, the results too, lands there under its file name.
struct NameCase {
  const char* name;
  std::string firstPrefix, firstFile, secondPrefix, secondFile;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const NameCase kNames[] = {
    {"Blanks", "", " a b.txt", "", "c  d"},
    {"DoubleByteCharactersEndingIn5C", "", "\x95\x5C\x8E\xA6.txt", "", "\x83\x5C"},
    {"SegmentsUpAndDown", kSub + kUp, "a.txt", kSub + kUp + kUp + "work" + kPathSeparator, "b.txt"},
};

class EdgeNames : public ProgramTest, public ::testing::WithParamInterface<NameCase> {};

std::uint64_t LinesIn(const FolderContent& files, const std::string& name) {
  std::uint64_t lines = 0;
  const std::string& bytes = files.at(name);
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2))
    ++lines;
  return lines;
}

// The summary's full paths have the segments resolved; its result names are the typed ones.
TEST_P(EdgeNames, ResultsLandBesideTheInputs) {
  const NameCase& c = GetParam();
  MakeFolder("sub");
  const std::string firstBytes = "x\r\ny\r\n";
  const std::string secondBytes = "y\r\nz\r\nz\r\n";
  Write(c.firstFile, firstBytes);
  Write(c.secondFile, secondBytes);
  FolderContent expected = ModelFolder(c.firstFile, firstBytes, c.secondFile, secondBytes);
  const std::string first = c.firstPrefix + c.firstFile;
  const std::string second = c.secondPrefix + c.secondFile;
  const SummaryCounts counts = {LinesIn(expected, ResultName(c.firstFile, ".duplicate")),
                                LinesIn(expected, ResultName(c.firstFile, ".difference")),
                                LinesIn(expected, ResultName(c.firstFile, ".samevalue")),
                                LinesIn(expected, ResultName(c.secondFile, ".duplicate")),
                                LinesIn(expected, ResultName(c.secondFile, ".difference"))};
  const std::string summary = SummaryText(
      {first, PathOf(c.firstFile), kWrittenStamp, firstBytes.size()},
      {second, PathOf(c.secondFile), kWrittenStamp, secondBytes.size()}, counts, kSummarySeparator);
  ExpectRun(Run({first, second}), 0, summary, "");
  expected["sub/"] = "";
  ExpectFolder(expected);
}

INSTANTIATE_TEST_SUITE_P(Arguments, EdgeNames, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

// The longest name the system's calls take, its terminating NUL not counted: PATH_MAX less one;
// under Wine, whose ANSI calls take one byte more than the 259 of Windows, 260.
constexpr std::size_t kPathLimit = kOnWindows ? 260 : 4095;

// A name for a.txt of the given length, made long by "." segments, and by one "sub" segment
// that the next leaves again where the length is odd.
std::string LongNameOfA(std::size_t length) {
  const std::string dot = std::string(".") + kPathSeparator;
  std::string name = (length - 5) % 2 == 0 ? "" : kSub + kUp;
  while (name.size() + 5 < length) name += dot;
  return name + "a.txt";
}

using LongNames = ProgramTest;

// A name the system cannot take finds no file, so the argument test refuses it.
TEST_F(LongNames, ArgumentBeyondThePathLimitIsNoFile) {
  MakeFolder("sub");
  Write("a.txt", "x\r\n");
  Write("b.txt", "x\r\n");
  const std::string longName = LongNameOfA(kPathLimit + 1);
  ExpectRun(Run({longName, "b.txt"}), 99, kFirstArgumentMissing + "\r\n", "");
  ExpectRun(Run({"b.txt", longName}), 99, kSecondArgumentMissing + "\r\n", "");
  ExpectFolder({{"a.txt", "x\r\n"}, {"b.txt", "x\r\n"}, {"sub/", ""}});
}

// The input's name fits the limit, and so does its duplicates name, ten bytes longer; its
// differences name, eleven bytes longer, does not, and fails as any other failed creation.
TEST_F(LongNames, ResultNameBeyondThePathLimitCannotBeCreated) {
  MakeFolder("sub");
  Write("a.txt", "x\r\n");
  Write("b.txt", "x\r\n");
  const std::string longName = LongNameOfA(kPathLimit - 10);
  const ProgramRun run = Run({longName, "b.txt"});
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectFailureReport(run.err, "TextFileError", IoErrorLine(kNameTooLongError));
  ExpectFolder({{"a.txt", "x\r\n"}, {"b.txt", "x\r\n"}, {"a.duplicate.txt", ""}, {"sub/", ""}});
}

}  // namespace
