// Names in the double-byte code page (Shift_JIS, code page 932), and the Windows command line as
// the program splits it itself.
#include <ostream>
#include <string>
#include <vector>

#include "support/banner_text.h"
#include "support/expected_texts.h"
#include "support/program_test.h"

namespace {

// On POSIX the locale decides whether bytes are taken as Shift_JIS; Windows runs in code page 932.
const Environment kShiftJisLocale =
    kOnWindows ? Environment{} : Environment{{"LC_ALL", "ja_JP.SJIS"}};

using CodePage = ProgramTest;

// 表 ends in 0x5C, the byte of '\': within the character it delimits nothing, so a.表 keeps its
// extension 表 and the marker goes before it.
TEST_F(CodePage, DoubleByteCharacterEndingInBackslashStaysWhole) {
  const std::string first = kHyo + ".txt";
  const std::string second = "a." + kHyo;
  Write(first, "x\r\n" + kHyo + "\r\n");
  Write(second, "");
  const FolderContent expected = {
      {first, "x\r\n" + kHyo + "\r\n"}, {second, ""},
      {kHyo + ".duplicate.txt", ""},    {kHyo + ".difference.txt", "x\r\n" + kHyo + "\r\n"},
      {"a.duplicate." + kHyo, ""},      {"a.difference." + kHyo, ""},
      {kHyo + ".samevalue.txt", ""}};
  ExpectRun(Run({first, second}, kShiftJisLocale), 0,
            "\"" + second + "\"" + kZeroLines + "\r\n" + Summary(first, second, expected), "");
  ExpectFolder(expected);
}

// ア (83 41) and ヂ (83 61) differ only in a second byte that looks like 'A' and 'a': lowering
// letters must not touch it, so the two names are two files.
TEST_F(CodePage, SecondBytesAreNoLetters) {
  const std::string first = "\x83\x41.txt";
  const std::string second = "\x83\x61.txt";
  Write(first, "x\r\n");
  Write(second, "x\r\n");
  const FolderContent expected = {{first, "x\r\n"},
                                  {second, "x\r\n"},
                                  {"\x83\x41.duplicate.txt", ""},
                                  {"\x83\x41.difference.txt", ""},
                                  {"\x83\x61.duplicate.txt", ""},
                                  {"\x83\x61.difference.txt", ""},
                                  {"\x83\x41.samevalue.txt", "x\r\n"}};
  ExpectRun(Run({first, second}, kShiftJisLocale), 0, Summary(first, second, expected), "");
  ExpectFolder(expected);
}

// The locale lowers the full-width Ａ (82 60) to ａ (82 81) as well, and so does the Windows file
// system: the two name the same file.
TEST_F(CodePage, FullWidthLettersAreLoweredForTheSameFileTest) {
  if (!kOnWindows) GTEST_SKIP() << "POSIX file names are compared as they are";
  Write("\x82\x81.txt", "x\r\n");
  ExpectRun(Run({"\x82\x60.txt", "\x82\x81.txt"}), 99, kSameFile + "\r\n", "");
  ExpectFolder({{"\x82\x81.txt", "x\r\n"}});
}

#ifdef _WIN32

// Each case: the command line after the program's name, and what the program made of it.
struct CommandLineCase {
  const char* name;
  std::string tail;
  int exitCode;
  std::string out;                     // before the summary or the banner
  std::vector<std::string> arguments;  // the two file names, when it compared
  std::vector<std::string> results;    // the five result names, in creation order, when it compared
  bool banner = false;                 // the short banner
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

const std::vector<std::string> kAB = {"a.duplicate.txt", "a.difference.txt", "b.duplicate.txt",
                                      "b.difference.txt", "a.samevalue.txt"};
const std::vector<std::string> kBlankC = {"a b.duplicate.txt", "a b.difference.txt",
                                          "c.duplicate.txt", "c.difference.txt",
                                          "a b.samevalue.txt"};

const std::vector<std::string> kABArguments = {"a.txt", "b.txt"};
const std::vector<std::string> kBlankCArguments = {"a b.txt", "c.txt"};

const CommandLineCase kCommandLines[] = {
    {"QuotesHoldBlanks", "\"a b.txt\" \"c.txt\"", 0, "", kBlankCArguments, kBlankC},
    {"TouchingStretchesMakeOneArgument", "a\" \"b.txt c.txt", 0, "", kBlankCArguments, kBlankC},
    {"EmptyPairBeforeAnArgumentIsSkipped", "\"\"a.txt b.txt", 0, "", kABArguments, kAB},
    {"EmptyPairAloneYieldsNoArgument", "a.txt \"\" b.txt", 0, "", kABArguments, kAB},
    {"TabAndControlBytesAreBlanks",
     "\ta.txt\x01\x1F"
     "b.txt\t",
     0, "", kABArguments, kAB},
    {"LoneQuoteAtTheEndEndsTheList", "a.txt \"", 99, kSecondArgumentMissing + "\r\n", {}, {}},
    {"UnclosedQuoteRunsToTheEnd", "\"a.txt b.txt", 99, kFirstArgumentMissing + "\r\n", {}, {}},
    {"QuotedSwitchIsASwitch", "a.txt b.txt \"/?\"", 0, "", {}, {}, true},
    // No escape character: the backslash stays, and the quote after it closes the stretch.
    {"BackslashEscapesNothing",
     "\"sub\\\"a.txt b.txt",
     0,
     "",
     {"sub\\a.txt", "b.txt"},
     {"sub\\a.duplicate.txt", "sub\\a.difference.txt", "b.duplicate.txt", "b.difference.txt",
      "sub\\a.samevalue.txt"}},
};

class CommandLine : public ProgramTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLine, SplitsByTheProgramsRules) {
  const CommandLineCase& c = GetParam();
  const FolderContent inputs = {
      {"a.txt", "x\r\n"}, {"b.txt", "x\r\n"}, {"a b.txt", "x\r\n"}, {"c.txt", "x\r\n"}};
  for (const auto& [name, bytes] : inputs) Write(name, bytes);
  MakeFolder("sub");
  Write(JoinPath("sub", "a.txt"), "x\r\n");

  std::string out = c.out;
  // Every input holds the one line x: it is a same value, and nothing else is counted.
  if (!c.arguments.empty()) out += CountedSummary(c.arguments[0], c.arguments[1], {0, 0, 1, 0, 0});
  if (c.banner) out += ProgramBanner(BannerVariant::kShort);
  ExpectRun(RunProgramWithCommandLine(folder, c.tail), c.exitCode, out, "");

  FolderContent top = inputs;
  top["sub/"] = "";
  FolderContent sub = {{"a.txt", "x\r\n"}};
  for (std::size_t i = 0; i < c.results.size(); ++i) {
    const std::string& name = c.results[i];
    const std::string bytes = i + 1 == c.results.size() ? "x\r\n" : "";  // the same values
    if (name.starts_with("sub\\")) {
      sub[name.substr(4)] = bytes;
    } else {
      top[name] = bytes;
    }
  }
  ExpectFolder(top);
  ExpectFolderHolds(PathOf("sub"), sub);
}

INSTANTIATE_TEST_SUITE_P(Windows, CommandLine, ::testing::ValuesIn(kCommandLines),
                         [](const auto& info) { return std::string(info.param.name); });

#else

TEST(CommandLine, SplitsByTheProgramsRules) {
  GTEST_SKIP() << "POSIX programs get their arguments already split";
}

#endif

}  // namespace
