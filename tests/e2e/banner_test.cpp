// The usage and version banner: which runs print which variant, every line byte for byte, the
// byte lengths of the fixed texts, and the program's name as the file it runs from gives it.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/banner_text.h"
#include "support/expected_texts.h"
#include "support/program_test.h"

namespace {

// The lines of a text that ends every line with CR LF; a missing last line end counts as a line
// of its own, so that it shows in the count.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos;
       end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

struct BannerCase {
  std::vector<std::string> arguments;
  BannerVariant variant;
};

// The first argument that is a switch decides, wherever it stands and whatever stands around it.
const BannerCase kBannerRuns[] = {
    {{}, BannerVariant::kPlain},
    {{"help"}, BannerVariant::kShort},
    {{"HeLp"}, BannerVariant::kShort},
    {{"/?"}, BannerVariant::kShort},
    {{"-?"}, BannerVariant::kShort},
    {{"+?"}, BannerVariant::kShort},
    {{"?"}, BannerVariant::kShort},
    {{"/HELP"}, BannerVariant::kShort},
    {{"-Help"}, BannerVariant::kShort},
    {{"+help"}, BannerVariant::kShort},
    {{"??"}, BannerVariant::kLong},
    {{"??x"}, BannerVariant::kLong},
    {{"/??"}, BannerVariant::kLong},
    {{"-???"}, BannerVariant::kLong},
    {{"+??x"}, BannerVariant::kLong},
    {{"a.txt", "b.txt", "/?"}, BannerVariant::kShort},
    {{"a.txt", "/??"}, BannerVariant::kLong},
    {{"a.txt", "-??", "b.txt"}, BannerVariant::kLong},
    {{"/?", "/??"}, BannerVariant::kShort},
    {{"/??", "/?"}, BannerVariant::kLong},
    {{"missing.txt", "?", "b.txt"}, BannerVariant::kShort},
    {{"a.txt", "b.txt", "-HELP"}, BannerVariant::kShort},
};

using Banner = ProgramTest;

TEST_F(Banner, EachArgumentListPrintsItsVariantAndTouchesNoFile) {
  Write("a.txt", "x\r\n");
  Write("b.txt", "y\r\n");
  for (const BannerCase& c : kBannerRuns) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    SCOPED_TRACE("arguments:" + shown);
    ExpectRun(Run(c.arguments), 0, ProgramBanner(c.variant), "");
    ExpectFolder({{"a.txt", "x\r\n"}, {"b.txt", "y\r\n"}});
  }
}

// "help" among two or more arguments is a file name, also where it is not the first one.
TEST_F(Banner, HelpAfterTwoFileNamesCompares) {
  Write("a.txt", "x\r\n");
  Write("b.txt", "y\r\n");
  const FolderContent expected = {{"a.txt", "x\r\n"},      {"b.txt", "y\r\n"},
                                  {"a.duplicate.txt", ""}, {"a.difference.txt", "x\r\n"},
                                  {"b.duplicate.txt", ""}, {"b.difference.txt", "y\r\n"},
                                  {"a.samevalue.txt", ""}};
  ExpectRun(Run({"a.txt", "b.txt", "help"}), 0, Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

// The words a Linux user tries first. The native program takes them as switches, by the scan's
// rules, and answers in the locale's encoding with LF line ends; the Windows program keeps taking
// them as file names, as it always did.
struct CustomaryCase {
  std::vector<std::string> arguments;
  bool asksForVersion;                // else for the help, natively
  const std::string* windowsRefusal;  // the Windows program's message; none when it compares
};

const CustomaryCase kCustomaryRuns[] = {
    {{"--help"}, false, &kFirstArgumentMissing},
    {{"-h"}, false, &kFirstArgumentMissing},
    {{"--version"}, true, &kFirstArgumentMissing},
    {{"-V"}, true, &kFirstArgumentMissing},
    {{"a.txt", "--help"}, false, &kSecondArgumentMissing},
    {{"missing.txt", "-V", "b.txt"}, true, &kFirstArgumentMissing},
    {{"-V", "b.txt"}, true, &kFirstArgumentMissing},
    {{"a.txt", "b.txt", "-h"}, false, nullptr},
};

TEST_F(Banner, CustomaryWordsAreSwitchesOnlyNatively) {
  Write("a.txt", "x\r\n");
  Write("b.txt", "y\r\n");
  const FolderContent compared = {{"a.txt", "x\r\n"},      {"b.txt", "y\r\n"},
                                  {"a.duplicate.txt", ""}, {"a.difference.txt", "x\r\n"},
                                  {"b.duplicate.txt", ""}, {"b.difference.txt", "y\r\n"},
                                  {"a.samevalue.txt", ""}};
  for (const CustomaryCase& c : kCustomaryRuns) {
    SCOPED_TRACE("arguments: " + ::testing::PrintToString(c.arguments));
    const ProgramRun run = Run(c.arguments);
    if (!kOnWindows) {
      // Under ctest's C locale: UTF-8, as a terminal would show it, also into the pipe.
      ExpectRun(run, 0, c.asksForVersion ? kVersionAnswer : CustomaryHelpText("linemate"), "");
      ExpectFolder({{"a.txt", "x\r\n"}, {"b.txt", "y\r\n"}});
    } else if (c.windowsRefusal != nullptr) {
      ExpectRun(run, 99, *c.windowsRefusal + "\r\n", "");
      ExpectFolder({{"a.txt", "x\r\n"}, {"b.txt", "y\r\n"}});
    } else {
      ExpectRun(run, 0, Summary("a.txt", "b.txt", compared), "");
      ExpectFolder(compared);
      for (const auto& [name, bytes] : compared) {
        if (name != "a.txt" && name != "b.txt") std::filesystem::remove(PathOf(name));
      }
    }
  }
}

// A file really named --help is reached through a path that is no switch.
TEST_F(Banner, FileNamedLikeASwitchIsComparedByPath) {
  if (kOnWindows) GTEST_SKIP() << "a name without extension after ./ is a POSIX path";
  Write("--help", "x\r\n");
  Write("b.txt", "y\r\n");
  const ProgramRun run = Run({"./--help", "b.txt"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  ExpectFolder({{"--help", "x\r\n"},
                {"b.txt", "y\r\n"},
                {"--help.duplicate", ""},
                {"--help.difference", "x\r\n"},
                {"b.duplicate.txt", ""},
                {"b.difference.txt", "y\r\n"},
                {"--help.samevalue", ""}});
}

TEST_F(Banner, FixedTextsHaveTheirByteLengthsInShiftJis) {
  const std::vector<std::string> longLines = LinesOf(Run({"/??"}).out);
  ASSERT_EQ(longLines.size(), 21u);
  static const struct {
    std::size_t line, length;
  } kLengths[] = {{2, 54},  {3, 48},  {7, 64},  {8, 71},  {9, 64},  {11, 37},
                  {12, 75}, {13, 29}, {14, 73}, {15, 35}, {16, 68}, {20, 59}};
  for (const auto& [line, length] : kLengths) {
    EXPECT_EQ(longLines[line - 1].size(), length) << "line " << line;
  }
  // The usage line twice: the program's stem and a fixed part of 30 bytes.
  EXPECT_EQ(longLines[4].size(), std::string("linemate").size() + 30);
  EXPECT_EQ(longLines[17], longLines[4]);

  const std::vector<std::string> shortLines = LinesOf(Run({"/?"}).out);
  ASSERT_EQ(shortLines.size(), 10u);
  EXPECT_EQ(shortLines[6].size(), 44u);
  EXPECT_EQ(LinesOf(Run({}).out).size(), 8u);
}

struct NameCase {
  const char* fileName;  // of the program's copy
  const char* stem;
  bool notice;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.fileName; }

// The name check lower-cases both names: only the expected name in another case passes.
#ifdef _WIN32
const NameCase kNames[] = {
    {"LineMate.EXE", "LineMate", false},
    {"LINEMATE.exe", "LINEMATE", false},
    {"lm.exe", "lm", true},
    {"line.mate.exe", "line.mate", true},
    {"linemate", "linemate", true},
    {"linemate2.exe", "linemate2", true},
};
#else
const NameCase kNames[] = {
    {"LineMate", "LineMate", false},
    {"LINEMATE", "LINEMATE", false},
    {"lm", "lm", true},
    {"line.mate", "line", true},
    {"linemate2", "linemate2", true},
    {"linemate.exe", "linemate", true},
};
#endif

class ProgramName : public ProgramTest, public ::testing::WithParamInterface<NameCase> {};

// A real copy of the program under another name, started by a command line that calls it
// typed-name: the banner shows what the running file is called.
TEST_P(ProgramName, ComesFromTheRunningFile) {
  const NameCase& c = GetParam();
  const std::string copy = JoinPath(root, c.fileName);
  std::filesystem::copy_file(ProgramPath(), copy);
  static const struct {
    std::vector<std::string> arguments;
    BannerVariant variant;
    std::size_t lines;
  } kRuns[] = {{{}, BannerVariant::kPlain, 8},
               {{"/?"}, BannerVariant::kShort, 10},
               {{"/??"}, BannerVariant::kLong, 21}};
  for (const auto& run : kRuns) {
    SCOPED_TRACE(::testing::PrintToString(run.variant) + " banner");
    const ProgramRun result = RunProgramFile(copy, "typed-name", folder, run.arguments);
    const std::optional<std::string> noticeName =
        c.notice ? std::optional<std::string>(c.fileName) : std::nullopt;
    ExpectRun(result, 0, BannerText(run.variant, c.stem, noticeName), "");
    const std::vector<std::string> lines = LinesOf(result.out);
    EXPECT_EQ(lines.size(), run.lines + (c.notice ? 1 : 0));
    // The notice without the name: 4 bytes before it and 24 after it.
    if (c.notice && lines.size() >= 2) {
      EXPECT_EQ(lines[lines.size() - 2].size(), 28 + std::string(c.fileName).size());
    }
  }
  ExpectFolder({});
}

INSTANTIATE_TEST_SUITE_P(Copies, ProgramName, ::testing::ValuesIn(kNames), [](const auto& info) {
  std::string name = info.param.fileName;
  for (char& byte : name) {
    if (byte == '.') byte = '_';
  }
  return name;
});

}  // namespace
