// Arguments refused before anything is read: one message on standard output, exit code 99, and
// not a file created or changed.
#include <cctype>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "support/expected_texts.h"
#include "support/program_test.h"

namespace {

// A day at noon UTC: the same calendar day in every time zone.
FileTime Noon(std::chrono::year_month_day day) {
  return std::chrono::sys_days(day) + std::chrono::hours(12);
}

// Each row gives one command line and the message it must produce. The name also becomes the
// suffix of the test's name, where gtest takes only letters, digits and underscores and needs
// every name to be different.
struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;
  // A reference binds without reading the string, so building the table does not depend on that
  // string being constructed first.
  const std::string& message;
  bool windowsOnly;
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The names x.txt and y.txt are never created, so they stand for missing files. With both missing,
// the expected message is the one for the first argument.
const RefusalCase kRefusals[] = {
    {"FirstMissing", {"x.txt", "b.txt"}, kFirstArgumentMissing, false},
    {"SecondMissing", {"a.txt", "x.txt"}, kSecondArgumentMissing, false},
    {"NeitherExistsOnlyTheFirstIsNamed", {"x.txt", "y.txt"}, kFirstArgumentMissing, false},
    {"SingleArgument", {"a.txt"}, kSecondArgumentMissing, false},
    {"FirstIsAFolder", {"folder", "b.txt"}, kFirstArgumentMissing, false},
    {"SecondIsAFolder", {"a.txt", "folder"}, kSecondArgumentMissing, false},
    {"FirstWrittenBefore1980", {"old.txt", "b.txt"}, kFirstArgumentMissing, false},
    {"SecondWrittenBefore1980", {"a.txt", "old.txt"}, kSecondArgumentMissing, false},
    {"FirstWrittenAfter2107", {"future.txt", "b.txt"}, kFirstArgumentMissing, false},
    {"SameName", {"a.txt", "a.txt"}, kSameFile, false},
    {"SameFileThroughDot", {"a.txt", "./a.txt"}, kSameFile, false},
    {"SameFileThroughDotDot", {"folder/../a.txt", "a.txt"}, kSameFile, false},
    {"SameFileInOtherCase", {"a.txt", "A.TXT"}, kSameFile, true},
    {"SameFileThroughBackslashDot", {"a.txt", ".\\a.txt"}, kSameFile, true},
    // The check of the two names comes before the check of the result names.
    {"SameFileAndResultName", {"a.duplicate.txt", "a.duplicate.txt"}, kSameFile, false},
    {"SecondIsFirstsDuplicates", {"a.txt", "a.duplicate.txt"}, kResultNamesInput, false},
    {"SecondIsFirstsSameValues", {"a.txt", "a.samevalue.txt"}, kResultNamesInput, false},
    {"FirstIsSecondsDifferences", {"b.difference.txt", "b.txt"}, kResultNamesInput, false},
    {"ResultNameInOtherCase", {"a.txt", "A.DUPLICATE.TXT"}, kResultNamesInput, true},
};

class ArgumentRefused : public ProgramTest, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  // This override hides the base SetUp, so it has to call it itself, before the first file is
  // written.
  void SetUp() override {
    ProgramTest::SetUp();
    for (const auto& [name, bytes] : kSetUp) {
      // A trailing slash marks a folder: "folder/" becomes MakeFolder("folder"), and its empty
      // bytes go unused.
      if (name.ends_with('/')) {
        MakeFolder(name.substr(0, name.size() - 1));
      } else {
        Write(name, bytes);
      }
    }
    using namespace std::chrono;
    // The times are set after the loop because writing a file renews its time. Both dates lie a
    // day further out than needed, so a shift of one day still leaves them in 1979 and 2108.
    SetLastWrite("old.txt", Noon(1979y / December / 30));
    SetLastWrite("future.txt", Noon(2108y / January / 2));
  }

  // This list both creates the folder and is what the test expects to find afterwards. The result
  // files already exist with bytes of their own, so a run that emptied or rewrote one would show.
  const FolderContent kSetUp = {{"a.txt", "a\r\n"},
                                {"b.txt", "b\r\n"},
                                {"old.txt", "o\r\n"},
                                {"future.txt", "f\r\n"},
                                {"a.duplicate.txt", "d\r\n"},
                                {"a.samevalue.txt", "s\r\n"},
                                {"b.difference.txt", "e\r\n"},
                                {"folder/", ""}};
};

TEST_P(ArgumentRefused, PrintsItsMessageAndTouchesNothing) {
  const RefusalCase& c = GetParam();
  // GTEST_SKIP returns from the test body, so the program is not started for such a case.
  if (c.windowsOnly && !kOnWindows) GTEST_SKIP() << "a rule of Windows file names";
  ExpectRun(Run(c.arguments), 99, c.message + "\r\n", "");
  ExpectFolder(kSetUp);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ArgumentRefused, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

using ArgumentTests = ProgramTest;

// Names are lowered before they are expanded, so the folder that the expansion adds to a relative
// name keeps its case; two full paths are compared as typed (and lowered on Windows).
TEST_F(ArgumentTests, FullPathsNameTheSameFile) {
  Write("a.txt", "a\r\n");
  // On Linux a path through sub/.. resolves only while sub exists.
  MakeFolder("sub");
  std::vector<std::vector<std::string>> cases = {
      {PathOf("a.txt"), JoinPath(JoinPath(PathOf("sub"), ".."), "a.txt")}};
  if (kOnWindows) {
    std::string upper = PathOf("a.txt");
    // The byte goes through unsigned char because toupper is undefined for negative values other
    // than EOF.
    for (char& byte : upper)
      byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    cases.push_back({PathOf("a.txt"), upper});
  } else {
    // A full path against a relative one is tried only here: on Windows the typed path is lowered
    // whole, while the folder added to a.txt keeps its case.
    cases.push_back({PathOf("a.txt"), "a.txt"});
  }
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE("arguments: " + arguments[0] + " " + arguments[1]);
    ExpectRun(Run(arguments), 99, kSameFile + "\r\n", "");
    ExpectFolder({{"a.txt", "a\r\n"}, {"sub/", ""}});
  }
}

TEST_F(ArgumentTests, FileWrittenInTheRangePasses) {
  Write("a.txt", "a\r\n");
  Write("b.txt", "a\r\n");
  using namespace std::chrono;
  SetLastWrite("a.txt", Noon(1980y / January / 2));
  SetLastWrite("b.txt", Noon(2107y / December / 30));
  // Both inputs hold the single line "a", so it lands in a.samevalue.txt, and the duplicate and
  // difference files are created empty.
  const FolderContent expected = {{"a.txt", "a\r\n"},          {"b.txt", "a\r\n"},
                                  {"a.duplicate.txt", ""},     {"a.difference.txt", ""},
                                  {"b.duplicate.txt", ""},     {"b.difference.txt", ""},
                                  {"a.samevalue.txt", "a\r\n"}};
  const ProgramRun run = Run({"a.txt", "b.txt"});
  ExpectRun(run, 0, Summary("a.txt", "b.txt", expected), "");
  // The leading CR LF ties the date to the start of a line.
  EXPECT_NE(run.out.find("\r\n1980/01/02 12:00 "), std::string::npos);
  EXPECT_NE(run.out.find("\r\n2107/12/30 12:00 "), std::string::npos);
  ExpectFolder(expected);
}

}  // namespace
