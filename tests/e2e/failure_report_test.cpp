// Runs that end through the failure path: the report on standard error, exit code 1, standard
// output as far as it was written, and the result files as far as they were created.
#include "support/failure_report.h"

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/expected_texts.h"
#include "support/held_file.h"
#include "support/program_test.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Another program holding the file for writing, as a running linemate holds its results.
HeldFile HoldForWriting(const std::string& path) {
#ifdef _WIN32
  return HeldFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
#else
  return HeldFile(path);
#endif
}

// The error number of a create refused because another program holds the file.
#ifdef _WIN32
const std::string kHeldFileError = std::to_string(ERROR_SHARING_VIOLATION);
#else
const std::string kHeldFileError = std::to_string(EWOULDBLOCK);
#endif

const char* const kResultNames[] = {"a.duplicate.txt", "a.difference.txt", "b.duplicate.txt",
                                    "b.difference.txt", "a.samevalue.txt"};
const char* const kResultLabels[] = {"FirstDuplicates", "FirstDifferences", "SecondDuplicates",
                                     "SecondDifferences", "SameValues"};

class FolderInTheWay : public ProgramTest, public ::testing::WithParamInterface<int> {};

// A folder where a result file must be created: the files created before it are there, empty
// (nothing is written before all five are open); none after it.
TEST_P(FolderInTheWay, EndsTheRunAtThatFile) {
  const int blocked = GetParam();
  Write("a.txt", "x\r\nx\r\ny\r\n");
  Write("b.txt", "y\r\nz\r\n");
  MakeFolder(kResultNames[blocked]);
  const ProgramRun run = Run({"a.txt", "b.txt"});
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectFailureReport(run.err, "TextFileError", kAccessDenied + ".");
  FolderContent expected = {{"a.txt", "x\r\nx\r\ny\r\n"},
                            {"b.txt", "y\r\nz\r\n"},
                            {std::string(kResultNames[blocked]) + "/", ""}};
  for (int i = 0; i < blocked; ++i) expected[kResultNames[i]] = "";
  ExpectFolder(expected);
}

INSTANTIATE_TEST_SUITE_P(ResultFiles, FolderInTheWay, ::testing::Range(0, 5),
                         [](const auto& info) { return std::string(kResultLabels[info.param]); });

// How a result file can be out of the run's reach, which a second run can meet when the first
// is still closing its files one by one.
enum class Obstacle { kFolder, kHeldByAnother, kPipeWithoutReader };

struct UnreachableCase {
  const char* name;
  Obstacle obstacle;
  int position;  // in kResultNames
};

void PrintTo(const UnreachableCase& c, std::ostream* os) { *os << c.name; }

const UnreachableCase kUnreachables[] = {
    {"FolderThird", Obstacle::kFolder, 2},
    {"HeldThird", Obstacle::kHeldByAnother, 2},
    {"HeldLast", Obstacle::kHeldByAnother, 4},
    {"PipeWithoutReaderThird", Obstacle::kPipeWithoutReader, 2},
};

class ResultOutOfReach : public ProgramTest,
                         public ::testing::WithParamInterface<UnreachableCase> {};

// Nothing is emptied before all five result files are held, so the results of an earlier run
// stay whole, before the file out of reach and after it; and a pipe never makes the run wait.
TEST_P(ResultOutOfReach, LeavesEveryResultOfAnEarlierRun) {
  const UnreachableCase& c = GetParam();
  if (c.obstacle == Obstacle::kPipeWithoutReader && kOnWindows) {
    GTEST_SKIP() << "a named pipe of the POSIX file system";
  }
  Write("a.txt", "x\r\nx\r\ny\r\n");
  Write("b.txt", "y\r\nz\r\n");
  FolderContent expected = {{"a.txt", "x\r\nx\r\ny\r\n"}, {"b.txt", "y\r\nz\r\n"}};
  for (const char* name : kResultNames) {
    if (name == kResultNames[c.position] && c.obstacle != Obstacle::kHeldByAnother) continue;
    Write(name, "earlier\r\n");
    expected[name] = "earlier\r\n";
  }
  const std::string blocked = kResultNames[c.position];
  std::string message = kAccessDenied + ".";
  ProgramRun run;
  if (c.obstacle == Obstacle::kFolder) {
    MakeFolder(blocked);
    expected[blocked + "/"] = "";
    run = Run({"a.txt", "b.txt"});
  } else if (c.obstacle == Obstacle::kHeldByAnother) {
    const HeldFile held = HoldForWriting(PathOf(blocked));
    message = kIoError + " (" + kHeldFileError + ").";
    run = Run({"a.txt", "b.txt"});
  } else {
#ifndef _WIN32
    ASSERT_EQ(mkfifo(PathOf(blocked).c_str(), 0644), 0);
    message = kIoError + " (" + std::to_string(ENXIO) + ").";
    run = Run({"a.txt", "b.txt"});
    std::remove(PathOf(blocked).c_str());  // reading it with the folder would wait for a writer
#endif
  }
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectFailureReport(run.err, "TextFileError", message);
  ExpectFolder(expected);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, ResultOutOfReach, ::testing::ValuesIn(kUnreachables),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that the failure path ends before any line is written: what it printed, the report, and
// what it left in the folder.
struct ReportCase {
  const char* name;
  FolderContent before;  // files, and folders named with a trailing '/', in the order made
  std::string held;      // the file that another program holds for writing; none where empty
  std::vector<std::string> arguments;
  std::string out;
  std::string failedInput;  // the input whose open is reported, else a TextFileError with message
  std::string message;
  FolderContent after;  // the whole folder
  const char* skipped;  // why the case does not apply on this system, or nullptr
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReportCase> ReportCases() {
  const std::string stem(245, 'n');  // stem.txt fits in 255 bytes, stem.duplicate.txt does not
  const std::string zeroLines = "\"a.txt\"" + kZeroLines + "\r\n";
  return {
      {"KeepsWhatStandardOutputHeldBefore",
       {{"a.txt", ""}, {"b.txt", "y\r\n"}, {"b.duplicate.txt/", ""}},
       "",
       {"a.txt", "b.txt"},
       zeroLines,
       "",
       kAccessDenied + ".",
       {{"a.txt", ""},
        {"b.txt", "y\r\n"},
        {"a.duplicate.txt", ""},
        {"a.difference.txt", ""},
        {"b.duplicate.txt/", ""}},
       nullptr},
      // A wildcard name passes the existence test by the file it matches, but opens no file.
      {"WildcardArgumentCannotBeOpened",
       {{"ab.txt", "x\r\n"}, {"b.txt", "x\r\n"}},
       "",
       {"a?.txt", "b.txt"},
       "",
       "a?.txt",
       "",
       {{"ab.txt", "x\r\n"}, {"b.txt", "x\r\n"}},
       nullptr},
      {"SecondWildcardArgumentCannotBeOpened",
       {{"ab.txt", "x\r\n"}, {"b.txt", "x\r\n"}},
       "",
       {"b.txt", "a*"},
       "",
       "a*",
       "",
       {{"ab.txt", "x\r\n"}, {"b.txt", "x\r\n"}},
       nullptr},
      {"InputHeldByAnotherProgram",
       {{"a.txt", "x\r\n"}, {"b.txt", "x\r\n"}},
       "a.txt",
       {"a.txt", "b.txt"},
       "",
       "a.txt",
       "",
       {{"a.txt", "x\r\n"}, {"b.txt", "x\r\n"}},
       nullptr},
      // The first input is loaded and reported before the second is opened.
      {"SecondInputHeldAfterAnEmptyFirst",
       {{"a.txt", ""}, {"b.txt", "x\r\n"}},
       "b.txt",
       {"a.txt", "b.txt"},
       zeroLines,
       "b.txt",
       "",
       {{"a.txt", ""}, {"b.txt", "x\r\n"}},
       nullptr},
      // On Windows '/' separates folders for the system but not for the result names, so the
      // marker of d.x/data lands in the folder's name, a folder that does not exist.
      {"SlashIsNoDelimiterOfResultNamesOnWindows",
       {{"d.x/", ""}, {JoinPath("d.x", "data"), "x\r\n"}, {"b.txt", "x\r\n"}},
       "",
       {"d.x/data", "b.txt"},
       "",
       "",
       kPathNotFound + ".",
       {{"d.x/", ""}, {"b.txt", "x\r\n"}},
       kOnWindows ? nullptr : "'/' is the only delimiter on POSIX"},
      // A result name the file system cannot hold fails when it is created, like any other.
      {"ResultNameTooLongForTheFileSystem",
       {{stem + ".txt", "x\r\n"}, {"b.txt", "x\r\n"}},
       "",
       {stem + ".txt", "b.txt"},
       "",
       "",
       kIoError + " (" + std::to_string(ENAMETOOLONG) + ").",
       {{stem + ".txt", "x\r\n"}, {"b.txt", "x\r\n"}},
       kOnWindows ? "the 255-byte name limit is a POSIX file system's" : nullptr},
  };
}

class FailureReport : public ProgramTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(FailureReport, EndsTheRunWithExitCodeOne) {
  const ReportCase& c = GetParam();
  if (c.skipped != nullptr) GTEST_SKIP() << c.skipped;
  for (const auto& [name, bytes] : c.before) {
    if (name.ends_with('/')) {
      MakeFolder(name.substr(0, name.size() - 1));
    } else {
      Write(name, bytes);
    }
  }
  const ProgramRun run = [&] {
    if (c.held.empty()) return Run(c.arguments);
    const HeldFile held = HoldForWriting(PathOf(c.held));
    return Run(c.arguments);
  }();
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, c.out, "standard output");
  if (c.failedInput.empty()) {
    ExpectFailureReport(run.err, "TextFileError", c.message);
  } else {
    ExpectOpenFailureReport(run.err, PathOf(c.failedInput));
  }
  ExpectFolder(c.after);
}

INSTANTIATE_TEST_SUITE_P(Runs, FailureReport, ::testing::ValuesIn(ReportCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
