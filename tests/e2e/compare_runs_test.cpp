// Comparisons that run to their end: which result files appear, where, with what bytes, and the
// summary that ends each run.
#include <ostream>
#include <string>

#include "support/expected_texts.h"
#include "support/program_test.h"

namespace {

// Five lines, one repeat; twelve lines, two repeats; apple and fig in both.
const std::string kFruitA = "pear\r\napple\r\nfig\r\napple\r\nkiwi\r\n";
// Holds fig three times, so its second and third copies are the two repeats. Of the ten distinct
// lines left, eight are unknown to kFruitA.
const std::string kFruitB =
    "fig\r\nplum\r\napple\r\ngrape\r\nfig\r\nfig\r\nlime\r\nmelon\r\nquince\r\nbanana\r\ncherry\r\n"
    "date\r\n";
// The first copy of a repeated line counts once in the merge and the further ones are duplicates:
// apple stands twice in kFruitA, so one copy lands here and the other among the same values.
const std::string kFruitADuplicates = "apple\r\n";
// Results are sorted, not kept in input order: pear comes first in kFruitA but last here.
const std::string kFruitADifferences = "kiwi\r\npear\r\n";
// Two of the three figs; the first one pairs with the fig of kFruitA.
const std::string kFruitBDuplicates = "fig\r\nfig\r\n";
// With the two duplicates and the two same values this accounts for the twelve input lines: 2 + 8
// + 2.
const std::string kFruitBDifferences =
    "banana\r\ncherry\r\ndate\r\ngrape\r\nlime\r\nmelon\r\nplum\r\nquince\r\n";
// A line found in both inputs is written once, however many copies either side holds.
const std::string kFruitSameValues = "apple\r\nfig\r\n";

// The message for an input without lines. It quotes the argument as it was passed and comes before
// the summary, one message for each such input in argument order.
std::string ZeroLinesLine(const std::string& argument) {
  return "\"" + argument + "\"" + kZeroLines + "\r\n";
}

using CompareRuns = ProgramTest;

// The expected folder lists the inputs too, so a run that altered one of them would fail here. The
// same map goes to Summary, which ties the printed text to the expected files.
TEST_F(CompareRuns, WritesTheFiveResultFiles) {
  Write("a.txt", kFruitA);
  Write("b.txt", kFruitB);
  const FolderContent expected = {{"a.txt", kFruitA},
                                  {"b.txt", kFruitB},
                                  {"a.duplicate.txt", kFruitADuplicates},
                                  {"a.difference.txt", kFruitADifferences},
                                  {"b.duplicate.txt", kFruitBDuplicates},
                                  {"b.difference.txt", kFruitBDifferences},
                                  {"a.samevalue.txt", kFruitSameValues}};
  ExpectRun(Run({"a.txt", "b.txt"}), 0, Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

// The same two inputs in swapped order. What belongs to one input keeps its name and bytes; of the
// result files, just the same values move, from a.samevalue.txt to b.samevalue.txt.
TEST_F(CompareRuns, SameValueFileIsNamedAfterTheFirstArgument) {
  Write("a.txt", kFruitA);
  Write("b.txt", kFruitB);
  const FolderContent expected = {{"a.txt", kFruitA},
                                  {"b.txt", kFruitB},
                                  {"b.duplicate.txt", kFruitBDuplicates},
                                  {"b.difference.txt", kFruitBDifferences},
                                  {"a.duplicate.txt", kFruitADuplicates},
                                  {"a.difference.txt", kFruitADifferences},
                                  {"b.samevalue.txt", kFruitSameValues}};
  ExpectRun(Run({"b.txt", "a.txt"}), 0, Summary("b.txt", "a.txt", expected), "");
  ExpectFolder(expected);
}

// Each input's duplicates and differences go into that input's own folder, and the same values go
// into the folder of the first argument. The second name has no extension while its folder has a
// dot, so a search for the last dot over the whole path would cut the name in the wrong place.
TEST_F(CompareRuns, ResultsLandBesideRelativeInputs) {
  MakeFolder("sub");
  MakeFolder("d.x");
  const std::string first = JoinPath("sub", "a.txt");
  const std::string second = JoinPath("d.x", "data");
  Write(first, "x\r\ny\r\n");
  Write(second, "y\r\nz\r\n");
  // x is only in the first file, y in both, z only in the second: one difference on each side, one
  // same value and no duplicates.
  ExpectRun(Run({first, second}), 0, CountedSummary(first, second, {0, 1, 1, 0, 1}), "");
  // The working folder must hold the two subfolders and nothing else; a result written there
  // instead of beside its input would show up.
  ExpectFolder({{"sub/", ""}, {"d.x/", ""}});
  ExpectFolderHolds(PathOf("sub"), {{"a.txt", "x\r\ny\r\n"},
                                    {"a.duplicate.txt", ""},
                                    {"a.difference.txt", "x\r\n"},
                                    {"a.samevalue.txt", "y\r\n"}});
  // The dot of the folder's name is no extension of the file inside it.
  ExpectFolderHolds(PathOf("d.x"),
                    {{"data", "y\r\nz\r\n"}, {"data.duplicate", ""}, {"data.difference", "z\r\n"}});
}

// Four of the five results are written over longer files, and three of them end up empty, so a
// result file has to be cut to nothing even when no line is ever written to it.
TEST_F(CompareRuns, ExistingResultFilesAreReplaced) {
  Write("a.txt", "x\r\n");
  Write("b.txt", "x\r\ny\r\n");
  // Longer than any new result. If a file were overwritten without being truncated, the rest of
  // these 300 bytes would follow the new lines.
  const std::string old(300, 'o');
  for (const char* name : {"a.duplicate.txt", "a.difference.txt", "b.duplicate.txt",
                           "b.difference.txt", "a.samevalue.txt"}) {
    Write(name, old);
  }
  const FolderContent expected = {{"a.txt", "x\r\n"},          {"b.txt", "x\r\ny\r\n"},
                                  {"a.duplicate.txt", ""},     {"a.difference.txt", ""},
                                  {"b.duplicate.txt", ""},     {"b.difference.txt", "y\r\n"},
                                  {"a.samevalue.txt", "x\r\n"}};
  ExpectRun(Run({"a.txt", "b.txt"}), 0, Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

// An input without lines is no error: the run reports it, goes on and ends with exit code 0. The
// lines of b.txt end in LF or in nothing, yet the results end each line in CR LF. Of the two q
// lines, one is a difference and the other a duplicate, and p sorts before q.
TEST_F(CompareRuns, EmptyFirstInputIsReportedAndCompared) {
  Write("e.txt", "");
  Write("b.txt", "q\nq\np");
  const FolderContent expected = {{"e.txt", ""},
                                  {"b.txt", "q\nq\np"},
                                  {"e.duplicate.txt", ""},
                                  {"e.difference.txt", ""},
                                  {"b.duplicate.txt", "q\r\n"},
                                  {"b.difference.txt", "p\r\nq\r\n"},
                                  {"e.samevalue.txt", ""}};
  ExpectRun(Run({"e.txt", "b.txt"}), 0,
            ZeroLinesLine("e.txt") + Summary("e.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

TEST_F(CompareRuns, BothInputsEmpty) {
  Write("a.txt", "");
  // The length is given because the string would otherwise end at its leading NUL and be empty.
  // The file has 11 bytes, but no text before the NUL, so it counts as having zero lines just like
  // the empty a.txt.
  Write("b.txt", std::string("\0not read\r\n", 11));  // the text ends at its first NUL
  const FolderContent expected = {
      {"a.txt", ""},           {"b.txt", std::string("\0not read\r\n", 11)},
      {"a.duplicate.txt", ""}, {"a.difference.txt", ""},
      {"b.duplicate.txt", ""}, {"b.difference.txt", ""},
      {"a.samevalue.txt", ""}};
  // Both messages are expected, the first argument's before the second's, and the summary still
  // follows.
  ExpectRun(Run({"a.txt", "b.txt"}), 0,
            ZeroLinesLine("a.txt") + ZeroLinesLine("b.txt") + Summary("a.txt", "b.txt", expected),
            "");
  ExpectFolder(expected);
}

// c.txt exists and could be read, so the test shows that it is left out by position: it gets no
// result files and the summary is built from the first two names.
TEST_F(CompareRuns, ArgumentsAfterTheSecondAreIgnored) {
  Write("a.txt", "x\r\n");
  Write("b.txt", "y\r\n");
  Write("c.txt", "c\r\n");
  const FolderContent expected = {{"a.txt", "x\r\n"},
                                  {"b.txt", "y\r\n"},
                                  {"c.txt", "c\r\n"},
                                  {"a.duplicate.txt", ""},
                                  {"a.difference.txt", "x\r\n"},
                                  {"b.duplicate.txt", ""},
                                  {"b.difference.txt", "y\r\n"},
                                  {"a.samevalue.txt", ""}};
  ExpectRun(Run({"a.txt", "b.txt", "c.txt"}), 0, Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

// With a second argument after it, the word help is opened like any other input. It has no
// extension, so the markers go at its end.
TEST_F(CompareRuns, HelpBeforeAnotherArgumentIsAFileName) {
  Write("help", "h\r\nb\r\n");
  Write("b.txt", "b\r\n");
  const FolderContent expected = {{"help", "h\r\nb\r\n"},     {"b.txt", "b\r\n"},
                                  {"help.duplicate", ""},     {"help.difference", "h\r\n"},
                                  {"b.duplicate.txt", ""},    {"b.difference.txt", ""},
                                  {"help.samevalue", "b\r\n"}};
  ExpectRun(Run({"help", "b.txt"}), 0, Summary("help", "b.txt", expected), "");
  ExpectFolder(expected);
}

// How lines are cut, ordered and told apart, through the five files of one run each.
struct MergeCase {
  // Also becomes the last part of the test's name, where gtest accepts just letters, digits and
  // underscores and wants no name twice.
  const char* name;
  // The raw bytes of a.txt and b.txt, line ends included.
  std::string first, second;
  // Expected bytes in the order the program creates the files: both files of the first input, both
  // of the second, then the same values.
  std::string firstDuplicates, firstDifferences, secondDuplicates, secondDifferences, sameValues;
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

// In Basic the first input sorts to a a b c and the second to a c d. The spare a is a duplicate, b
// and d are differences, and a and c are same values. RepeatsOnBothSides has k three times against
// two: one pair is the same value, which leaves two duplicates on the first side and one on the
// second. In BytesCompareUnsigned the byte 0x82 must sort last; read as a signed char it would be
// negative and come before B.
const MergeCase kMergeCases[] = {
    {"Basic", "b\r\na\r\nc\r\na\r\n", "c\r\nd\r\na\r\n", "a\r\n", "b\r\n", "", "d\r\n",
     "a\r\nc\r\n"},
    {"RepeatsOnBothSides", "k\r\nk\r\nk\r\nm\r\n", "k\r\nk\r\nn\r\n", "k\r\nk\r\n", "m\r\n",
     "k\r\n", "n\r\n", "k\r\n"},
    {"BytesCompareUnsigned", "ab\r\na\r\nB\r\n\x82\xA0\r\nz\r\n", "a\r\nabc\r\nz\r\n", "",
     "B\r\nab\r\n\x82\xA0\r\n", "", "abc\r\n", "a\r\nz\r\n"},
    // In the merge too: a line that begins above 0x7F comes after z.
    {"HighBytesMergeAfterAscii", "\x82\xA0\r\n", "z\r\n\x82\xA0\r\n", "", "", "", "z\r\n",
     "\x82\xA0\r\n"},
    // CR, LF and CR LF each end one line; LF CR ends two; a last line needs no end.
    {"LineEnds", "a\rb\nc\r\nd\n\re", "a\r\nb\r\nc\r\nd\r\ne\r\n\r\n", "", "", "", "",
     "\r\na\r\nb\r\nc\r\nd\r\ne\r\n"},
    // The first empty line is a line like any other; only its further copies are repeats.
    {"EmptyLines", "\r\n\n\nx\r\n", "\r\ny\r\n", "\r\n\r\n", "x\r\n", "", "y\r\n", "\r\n"},
    {"OnlyTheFirstSideHasAnEmptyLine", "\r\nx\r\n", "x\r\n", "", "\r\n", "", "", "x\r\n"},
    {"TextEndsAtTheFirstNul", std::string("a\r\nb\0c\r\n", 8), "c\r\nb\r\n", "", "a\r\n", "",
     "c\r\n", "b\r\n"},
    {"BlanksAndTabsAreKept", " a\r\na \r\na\t\r\n", "a\r\n", "", " a\r\na\t\r\na \r\n", "", "a\r\n",
     ""},
};

// TEST_P needs a class that adds the parameter to the fixture, so an alias as for CompareRuns is
// not enough.
class Merge : public ProgramTest, public ::testing::WithParamInterface<MergeCase> {};

// File names stay the same for all cases and just the bytes vary, so a failure here points at
// cutting, sorting or pairing lines, not at naming.
TEST_P(Merge, FillsTheFiveFiles) {
  const MergeCase& c = GetParam();
  Write("a.txt", c.first);
  Write("b.txt", c.second);
  const FolderContent expected = {{"a.txt", c.first},
                                  {"b.txt", c.second},
                                  {"a.duplicate.txt", c.firstDuplicates},
                                  {"a.difference.txt", c.firstDifferences},
                                  {"b.duplicate.txt", c.secondDuplicates},
                                  {"b.difference.txt", c.secondDifferences},
                                  {"a.samevalue.txt", c.sameValues}};
  ExpectRun(Run({"a.txt", "b.txt"}), 0, Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

// Without this function gtest would number the cases; with it a test is called
// Lines/Merge.FillsTheFiveFiles/Basic and can be filtered by that name.
INSTANTIATE_TEST_SUITE_P(Lines, Merge, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Result names: the marker goes before the extension, the part from the file name's last dot.
struct NamingCase {
  const char* name;
  // Passed as the first argument, since that one names the same-value file as well.
  std::string argument;
  std::string duplicates, differences, sameValues;
  bool nativeOnly;  // Windows drops a trailing dot from file names
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }

// In archive.tar.gz the extension is .gz, so tar stays before the marker. In .profile the last dot
// is the first character: the whole name is extension and the marker has nothing before it. In
// name. the extension is the dot alone, which ends up after the marker.
const NamingCase kNamingCases[] = {
    {"NoExtension", "data", "data.duplicate", "data.difference", "data.samevalue", false},
    {"LastDotDecides", "archive.tar.gz", "archive.tar.duplicate.gz", "archive.tar.difference.gz",
     "archive.tar.samevalue.gz", false},
    {"LeadingDot", ".profile", ".duplicate.profile", ".difference.profile", ".samevalue.profile",
     false},
    {"TrailingDot", "name.", "name.duplicate.", "name.difference.", "name.samevalue.", true},
};

class ResultNames : public ProgramTest, public ::testing::WithParamInterface<NamingCase> {};

// The differences get x and the same values y, so two swapped names would show in the bytes and
// not just in the list of files.
TEST_P(ResultNames, MarkerBeforeTheExtension) {
  const NamingCase& c = GetParam();
  if (c.nativeOnly && kOnWindows) GTEST_SKIP() << "Windows cannot hold a name ending in a dot";
  Write(c.argument, "x\r\ny\r\n");
  Write("other.txt", "y\r\nz\r\n");
  const FolderContent expected = {{c.argument, "x\r\ny\r\n"},  {"other.txt", "y\r\nz\r\n"},
                                  {c.duplicates, ""},          {c.differences, "x\r\n"},
                                  {"other.duplicate.txt", ""}, {"other.difference.txt", "z\r\n"},
                                  {c.sameValues, "y\r\n"}};
  ExpectRun(Run({c.argument, "other.txt"}), 0, Summary(c.argument, "other.txt", expected), "");
  ExpectFolder(expected);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ResultNames, ::testing::ValuesIn(kNamingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The words a Linux user expects ("-h", "--help") are switches in exact case only.
TEST_F(CompareRuns, LookalikesOfSwitchesAreNoSwitches) {
  // Written once for all rounds. From the second round on the run finds the results of the round
  // before and replaces them, so the expected folder stays the same.
  Write("a.txt", "x\r\n");
  Write("b.txt", "x\r\n");
  // A real switch counts in third place too and would print the banner instead of comparing. These
  // differ from one by case, by an added character or by a blank inside, so they must be ignored
  // like any other third argument.
  for (const char* third : {"/?x", "-H", "--HELP", "-v", "/help2", "help.txt", "/ ?", "x?"}) {
    // The rounds share one test, so a failure message needs the argument to tell which round it
    // came from.
    SCOPED_TRACE(std::string("third argument: ") + third);
    const FolderContent expected = {{"a.txt", "x\r\n"},          {"b.txt", "x\r\n"},
                                    {"a.duplicate.txt", ""},     {"a.difference.txt", ""},
                                    {"b.duplicate.txt", ""},     {"b.difference.txt", ""},
                                    {"a.samevalue.txt", "x\r\n"}};
    ExpectRun(Run({"a.txt", "b.txt", third}), 0, Summary("a.txt", "b.txt", expected), "");
    ExpectFolder(expected);
  }
}

// Both the same-file test and the result names must respect case: each result keeps the spelling
// of its argument, so a.duplicate.txt and A.duplicate.TXT stand side by side.
TEST_F(CompareRuns, NamesDifferingInCaseAreDifferentFilesOnPosix) {
  if (kOnWindows) GTEST_SKIP() << "Windows file names ignore case";
  Write("a.txt", "x\r\n");
  Write("A.TXT", "y\r\n");
  const FolderContent expected = {{"a.txt", "x\r\n"},      {"A.TXT", "y\r\n"},
                                  {"a.duplicate.txt", ""}, {"a.difference.txt", "x\r\n"},
                                  {"A.duplicate.TXT", ""}, {"A.difference.TXT", "y\r\n"},
                                  {"a.samevalue.txt", ""}};
  ExpectRun(Run({"a.txt", "A.TXT"}), 0, Summary("a.txt", "A.TXT", expected), "");
  ExpectFolder(expected);
}

}  // namespace
