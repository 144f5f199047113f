// The summary that ends every comparison, written out literally: paths, time stamps, size
// figures, line counts, the five counts and the names of their files.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "support/expected_texts.h"
#include "support/failure_report.h"
#include "support/lease_gate.h"
#include "support/program_test.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

const std::string kFruitA = "pear\r\napple\r\nfig\r\napple\r\nkiwi\r\n";
const std::string kFruitB =
    "fig\r\nplum\r\napple\r\ngrape\r\nfig\r\nfig\r\nlime\r\nmelon\r\nquince\r\nbanana\r\ncherry\r\n"
    "date\r\n";

std::string ZeroLinesLine(const std::string& argument) {
  return "\"" + argument + "\"" + kZeroLines + "\r\n";
}

// The ten lines: the two full paths, each followed by its input line, an empty line and the five
// count lines.
std::string TenLines(const std::string& firstPath, const std::string& firstInput,
                     const std::string& secondPath, const std::string& secondInput,
                     const std::vector<std::string>& counts) {
  std::string text =
      firstPath + "\r\n" + firstInput + "\r\n" + secondPath + "\r\n" + secondInput + "\r\n\r\n";
  for (const std::string& line : counts) text += line + "\r\n";
  return text;
}

// Natively the program is given its time zone in its environment. Wine gives a program the time
// zone that Wine itself was started in, whatever the environment block says, so there the test
// runs only when this process runs in that zone: ctest has a run of its own for each zone.
bool CanRunIn(const char* tz) {
  const char* const own = std::getenv("TZ");
  return !kOnWindows || (own != nullptr && std::string(own) == tz);
}

Environment ZoneEnvironment(const char* tz) {
  return kOnWindows ? Environment{} : Environment{{"TZ", tz}};
}

struct ZoneCase {
  const char* name;
  const char* tz;
  hours offset;  // east of UTC
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

const ZoneCase kZones[] = {{"UTC", "UTC", 0h}, {"Tokyo", "Asia/Tokyo", 9h}};

class WorkedExample : public ProgramTest, public ::testing::WithParamInterface<ZoneCase> {};

// The file times are set so that the local times in the zone are those of the example.
TEST_P(WorkedExample, ComesOutByteForByte) {
  const ZoneCase& zone = GetParam();
  if (!CanRunIn(zone.tz)) GTEST_SKIP() << "under Wine, for ctest's run in " << zone.tz;
  Write("a.txt", kFruitA);
  Write("b.txt", kFruitB);
  SetLastWrite("a.txt", sys_days(2004y / May / 6) + 7h + 8min + 41s - zone.offset);
  SetLastWrite("b.txt", sys_days(2004y / May / 7) + 18h + 30min + 2s - zone.offset);

  ExpectRun(Run({"a.txt", "b.txt"}, ZoneEnvironment(zone.tz)), 0,
            TenLines(PathOf("a.txt"), "2004/05/06 07:08            31 (input= 5)", PathOf("b.txt"),
                     "2004/05/07 18:30            78 (input=12)",
                     {" duplicate =  1 (a.duplicate.txt)", "difference =  2 (a.difference.txt)",
                      "same value =  2 (a.samevalue.txt)", " duplicate =  2 (b.duplicate.txt)",
                      "difference =  8 (b.difference.txt)"}),
            "");
  ExpectFolder({{"a.txt", kFruitA},
                {"b.txt", kFruitB},
                {"a.duplicate.txt", "apple\r\n"},
                {"a.difference.txt", "kiwi\r\npear\r\n"},
                {"b.duplicate.txt", "fig\r\nfig\r\n"},
                {"b.difference.txt",
                 "banana\r\ncherry\r\ndate\r\ngrape\r\nlime\r\nmelon\r\nplum\r\nquince\r\n"},
                {"a.samevalue.txt", "apple\r\nfig\r\n"}});
}

INSTANTIATE_TEST_SUITE_P(Zones, WorkedExample, ::testing::ValuesIn(kZones),
                         [](const auto& info) { return std::string(info.param.name); });

using TimeStamps = ProgramTest;

// China kept daylight saving time from 1986 to 1991 only: a file written in the summer of 1990
// shows the offset in force now (+8) like every other, not the one in force then (+9).
TEST_F(TimeStamps, TakeTheOffsetInForceNowInShanghai) {
  if (!CanRunIn("Asia/Shanghai")) GTEST_SKIP() << "under Wine, for ctest's run in Asia/Shanghai";
  Write("a.txt", "x\r\n");
  Write("b.txt", "x\r\n");
  SetLastWrite("a.txt", sys_days(1990y / July / 1) + 12h);
  ExpectRun(Run({"a.txt", "b.txt"}, ZoneEnvironment("Asia/Shanghai")), 0,
            TenLines(PathOf("a.txt"), "1990/07/01 20:00             3 (input=1)", PathOf("b.txt"),
                     "2021/03/04 13:06             3 (input=1)",
                     {" duplicate = 0 (a.duplicate.txt)", "difference = 0 (a.difference.txt)",
                      "same value = 1 (a.samevalue.txt)", " duplicate = 0 (b.duplicate.txt)",
                      "difference = 0 (b.difference.txt)"}),
            "");
}

// Lines l<from> to l<to - 1>, each number in three digits: six bytes a line.
std::string NumberedLines(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) {
    const std::string digits = std::to_string(1000 + i).substr(1);
    text += "l" + digits + "\r\n";
  }
  return text;
}

struct SummaryCase {
  const char* name;
  std::string first, second;
  std::vector<std::string> lines;  // the input lines of a.txt and b.txt, then the count lines
  FileTime firstWritten = kWrittenAt;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

// The count width of 5 and 12 lines is the worked example's.
const SummaryCase kSummaryCases[] = {
    {"CountWidthThreeFrom120And5",
     NumberedLines(0, 100) + NumberedLines(0, 20),
     "l000\r\nl001\r\nm\r\nm\r\nn\r\n",
     {"2021/03/04 05:06           720 (input=120)", "2021/03/04 05:06            21 (input=  5)",
      " duplicate =  20 (a.duplicate.txt)", "difference =  98 (a.difference.txt)",
      "same value =   2 (a.samevalue.txt)", " duplicate =   1 (b.duplicate.txt)",
      "difference =   2 (b.difference.txt)"}},
    {"CountWidthOneFrom7And3",
     "a\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\n",
     "a\r\ng\r\ng\r\n",
     {"2021/03/04 05:06            21 (input=7)", "2021/03/04 05:06             9 (input=3)",
      " duplicate = 1 (a.duplicate.txt)", "difference = 5 (a.difference.txt)",
      "same value = 1 (a.samevalue.txt)", " duplicate = 1 (b.duplicate.txt)",
      "difference = 1 (b.difference.txt)"}},
    {"EmptyInputCountsZeroLinesAndZeroBytes",
     "",
     "x\r\n",
     {"2021/03/04 05:06             0 (input=0)", "2021/03/04 05:06             3 (input=1)",
      " duplicate = 0 (a.duplicate.txt)", "difference = 0 (a.difference.txt)",
      "same value = 0 (a.samevalue.txt)", " duplicate = 0 (b.duplicate.txt)",
      "difference = 1 (b.difference.txt)"}},
    // Neither the seconds nor their fraction carry into the next minute, day or year.
    {"LastMinuteOfTheYearStaysInIt",
     "x\r\n",
     "x\r\n",
     {"2019/12/31 23:59             3 (input=1)", "2021/03/04 05:06             3 (input=1)",
      " duplicate = 0 (a.duplicate.txt)", "difference = 0 (a.difference.txt)",
      "same value = 1 (a.samevalue.txt)", " duplicate = 0 (b.duplicate.txt)",
      "difference = 0 (b.difference.txt)"},
     sys_days(2019y / December / 31) + 23h + 59min + 59s + 999ms},
};

class SummaryLines : public ProgramTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryLines, AreWrittenAsShown) {
  const SummaryCase& c = GetParam();
  Write("a.txt", c.first);
  Write("b.txt", c.second);
  SetLastWrite("a.txt", c.firstWritten);
  const std::string before = c.first.empty() ? ZeroLinesLine("a.txt") : "";
  ExpectRun(Run({"a.txt", "b.txt"}), 0,
            before + TenLines(PathOf("a.txt"), c.lines[0], PathOf("b.txt"), c.lines[1],
                              {c.lines.begin() + 2, c.lines.end()}),
            "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, SummaryLines, ::testing::ValuesIn(kSummaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SeparatorCase {
  const char* name;
  const char* locale;  // of the native program; Wine runs in the Japanese one
  const char* millionsField;
  const char* largestField;  // 2,147,483,647: the field's own width
  const char* beyondField;   // 2,147,483,648: the true size, never cut or negative
  bool nativeOnly;
};

void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.name; }

// fr_FR.UTF-8 separates thousands by a narrow no-break space, which Shift_JIS cannot hold: a file
// gets a plain space in its place (a terminal gets the locale's own, terminal_test.cpp).
const SeparatorCase kSeparators[] = {
    {"Comma", "ja_JP.UTF-8", "    1,234,567", "2,147,483,647", "2,147,483,648", false},
    {"NoneInTheCLocale", "C", "      1234567", "   2147483647", "   2147483648", true},
    {"SpaceWhereShiftJisCannotHoldTheLocalesOwn", "fr_FR.UTF-8", "    1 234 567", "2 147 483 647",
     "2 147 483 648", true},
};

class SizeFigures : public ProgramTest, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(SizeFigures, AreGroupedByTheLocalesSeparator) {
  const SeparatorCase& c = GetParam();
  if (c.nativeOnly && kOnWindows) GTEST_SKIP() << "Wine runs in the Japanese locale only";
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the 2 GiB inputs take ThreadSanitizer's shadow memory several times over";
#endif
  const Environment locale = kOnWindows ? Environment{} : Environment{{"LC_ALL", c.locale}};
  Write("zero.txt", "");
  Write("mid.txt", std::string(1234565, 'm') + "\r\n");
  // All NUL bytes, so no lines: the text ends at its first NUL.
  WriteOfSize("max.txt", 2147483647);
  WriteOfSize("beyond.txt", 2147483648);
  const std::string stamp = "2021/03/04 05:06 ";
  const std::string zeroLine = stamp + "            0 (input=0)";

  ExpectRun(
      Run({"mid.txt", "zero.txt"}, locale), 0,
      ZeroLinesLine("zero.txt") +
          TenLines(PathOf("mid.txt"), stamp + c.millionsField + " (input=1)", PathOf("zero.txt"),
                   zeroLine,
                   {" duplicate = 0 (mid.duplicate.txt)", "difference = 1 (mid.difference.txt)",
                    "same value = 0 (mid.samevalue.txt)", " duplicate = 0 (zero.duplicate.txt)",
                    "difference = 0 (zero.difference.txt)"}),
      "");
  ExpectRun(
      Run({"max.txt", "zero.txt"}, locale), 0,
      ZeroLinesLine("max.txt") + ZeroLinesLine("zero.txt") +
          TenLines(PathOf("max.txt"), stamp + c.largestField + " (input=0)", PathOf("zero.txt"),
                   zeroLine,
                   {" duplicate = 0 (max.duplicate.txt)", "difference = 0 (max.difference.txt)",
                    "same value = 0 (max.samevalue.txt)", " duplicate = 0 (zero.duplicate.txt)",
                    "difference = 0 (zero.difference.txt)"}),
      "");
  ExpectRun(
      Run({"beyond.txt", "zero.txt"}, locale), 0,
      ZeroLinesLine("beyond.txt") + ZeroLinesLine("zero.txt") +
          TenLines(
              PathOf("beyond.txt"), stamp + c.beyondField + " (input=0)", PathOf("zero.txt"),
              zeroLine,
              {" duplicate = 0 (beyond.duplicate.txt)", "difference = 0 (beyond.difference.txt)",
               "same value = 0 (beyond.samevalue.txt)", " duplicate = 0 (zero.duplicate.txt)",
               "difference = 0 (zero.difference.txt)"}),
      "");
}

INSTANTIATE_TEST_SUITE_P(Locales, SizeFigures, ::testing::ValuesIn(kSeparators),
                         [](const auto& info) { return std::string(info.param.name); });

using SummaryPaths = ProgramTest;

// Lines 1 and 3 show full paths, with "." and ".." resolved; the result names are built from the
// arguments as typed.
TEST_F(SummaryPaths, RelativeArgumentsShowFullPathsAndTypedResultNames) {
  MakeFolder("sub");
  const std::string first = JoinPath("sub", "a.txt");
  const std::string second = JoinPath(JoinPath("sub", ".."), "b.txt");
  Write(first, "x\r\ny\r\n");
  Write("b.txt", "y\r\n");
  ExpectRun(
      Run({first, second}), 0,
      TenLines(JoinPath(PathOf("sub"), "a.txt"), "2021/03/04 05:06             6 (input=2)",
               PathOf("b.txt"), "2021/03/04 05:06             3 (input=1)",
               {" duplicate = 0 (" + JoinPath("sub", "a.duplicate.txt") + ")",
                "difference = 1 (" + JoinPath("sub", "a.difference.txt") + ")",
                "same value = 1 (" + JoinPath("sub", "a.samevalue.txt") + ")",
                " duplicate = 0 (" + JoinPath(JoinPath("sub", ".."), "b.duplicate.txt") + ")",
                "difference = 0 (" + JoinPath(JoinPath("sub", ".."), "b.difference.txt") + ")"}),
      "");
  ExpectFolder(
      {{"sub/", ""}, {"b.txt", "y\r\n"}, {"b.duplicate.txt", ""}, {"b.difference.txt", ""}});
  ExpectFolderHolds(PathOf("sub"), {{"a.txt", "x\r\ny\r\n"},
                                    {"a.duplicate.txt", ""},
                                    {"a.difference.txt", "x\r\n"},
                                    {"a.samevalue.txt", "y\r\n"}});
}

// What becomes of an input while the program waits in the open of the second.
enum class Spoiling { kOutOfRange, kRemoved, kReplacedByFolder };

const Spoiling kSpoilings[] = {Spoiling::kOutOfRange, Spoiling::kRemoved,
                               Spoiling::kReplacedByFolder};
const char* const kSpoilingNames[] = {"WrittenIn1975", "Removed", "ReplacedByAFolder"};

class SpoiledInput : public ProgramTest, public ::testing::WithParamInterface<Spoiling> {
 protected:
  // A lease on the second input holds the program in its open until the test lets it go; the
  // named input is spoiled meanwhile. False where the program never came to the open.
  bool RunSpoiling(const std::string& spoiled, ProgramRun& run);
};

#ifndef _WIN32

// Never throws: the program must still be let past the second input.
void Spoil(Spoiling spoiling, const std::string& path) {
  std::error_code ignored;
  switch (spoiling) {
    case Spoiling::kOutOfRange:
      std::filesystem::last_write_time(
          path,
          std::filesystem::file_time_type::clock::from_sys(sys_seconds(sys_days(1975y / June / 1))),
          ignored);
      break;
    case Spoiling::kRemoved:
      std::filesystem::remove(path, ignored);
      break;
    case Spoiling::kReplacedByFolder:
      std::filesystem::remove(path, ignored);
      std::filesystem::create_directory(path, ignored);
      break;
  }
}

bool SpoiledInput::RunSpoiling(const std::string& spoiled, ProgramRun& run) {
  LeaseGate gate(PathOf("b.txt"), F_WRLCK);
  std::future<ProgramRun> started = std::async(std::launch::async, [this] {
    return Run({"a.txt", "b.txt"}, ZoneEnvironment("UTC"));
  });
  const bool met = gate.AwaitOpener(started);
  if (met) Spoil(GetParam(), PathOf(spoiled));
  gate.Release();
  run = started.get();
  return met;
}

// The first input is spoiled after it was read: the summary shows it as it was read, its time
// stamp and size taken from the open file, so nothing settled at the start can fail the run
// once its results are complete. Both inputs are empty, so that nothing but the load opens the
// second (the plan samples inputs that have bytes).
TEST_P(SpoiledInput, AfterItWasReadTheSummaryShowsItAsItWas) {
  Write("a.txt", "");
  Write("b.txt", "");
  ProgramRun run;
  EXPECT_TRUE(RunSpoiling("a.txt", run)) << "the program did not open the second input";
  ExpectRun(run, 0,
            ZeroLinesLine("a.txt") + ZeroLinesLine("b.txt") +
                TenLines(PathOf("a.txt"), "2021/03/04 05:06             0 (input=0)",
                         PathOf("b.txt"), "2021/03/04 05:06             0 (input=0)",
                         {" duplicate = 0 (a.duplicate.txt)", "difference = 0 (a.difference.txt)",
                          "same value = 0 (a.samevalue.txt)", " duplicate = 0 (b.duplicate.txt)",
                          "difference = 0 (b.difference.txt)"}),
            "");
  FolderContent expected = {
      {"b.txt", ""},           {"a.duplicate.txt", ""},  {"a.difference.txt", ""},
      {"b.duplicate.txt", ""}, {"b.difference.txt", ""}, {"a.samevalue.txt", ""}};
  if (GetParam() == Spoiling::kReplacedByFolder) expected["a.txt/"] = "";
  if (GetParam() == Spoiling::kOutOfRange) expected["a.txt"] = "";
  ExpectFolder(expected);
}

// The second input's last-write time moves outside what a time stamp can show before the program
// opens it: the open reports it, before any result file exists.
TEST_F(SpoiledInput, SecondWrittenOutOfRangeBeforeItsOpenEndsTheRunWithoutResults) {
  Write("a.txt", "x\r\n");
  Write("b.txt", "y\r\n");
  ProgramRun run;
  LeaseGate gate(PathOf("b.txt"), F_WRLCK);
  std::future<ProgramRun> started = std::async(std::launch::async, [this] {
    return Run({"a.txt", "b.txt"}, ZoneEnvironment("UTC"));
  });
  EXPECT_TRUE(gate.AwaitOpener(started)) << "the program did not open the second input";
  Spoil(Spoiling::kOutOfRange, PathOf("b.txt"));
  gate.Release();
  run = started.get();
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectFailureReport(run.err, "DateConversionError", kTimeStampFailure + ".");
  ExpectFolder({{"a.txt", "x\r\n"}, {"b.txt", "y\r\n"}});
}

#else

TEST_P(SpoiledInput, AfterItWasReadTheSummaryShowsItAsItWas) {
  GTEST_SKIP() << "nothing holds a Windows program in the open of an input; the unit test of "
                  "WriteSummary shows that the summary asks nothing of the file system";
}

#endif

INSTANTIATE_TEST_SUITE_P(FirstInput, SpoiledInput, ::testing::ValuesIn(kSpoilings),
                         [](const auto& info) {
                           return std::string(kSpoilingNames[static_cast<int>(info.param)]);
                         });

}  // namespace
