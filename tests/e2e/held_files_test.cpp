// Files that other processes hold or change while a run goes on: an input held against reading,
// a second run that wants the same result files, inputs that vanish after the argument tests.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <list>
#include <optional>
#include <ostream>
#include <string>

#include "support/comparison_model.h"
#include "support/error_numbers.h"
#include "support/expected_texts.h"
#include "support/failure_report.h"
#include "support/held_file.h"
#include "support/lease_gate.h"
#include "support/program_test.h"

namespace {

using namespace std::chrono_literals;

const std::string kFruitA = "pear\r\napple\r\nfig\r\napple\r\nkiwi\r\n";
const std::string kFruitB = "fig\r\nplum\r\napple\r\ngrape\r\nfig\r\nfig\r\nlime\r\n";

// How another program holds an input.
enum class Hold { kExclusiveLock, kOpenForWriting, kReadWithoutSharing };

struct HoldCase {
  const char* name;
  Hold hold;
  const char* input;
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

const HoldCase kHolds[] = {
    {"FirstLocked", Hold::kExclusiveLock, "a.txt"},
    {"SecondLocked", Hold::kExclusiveLock, "b.txt"},
    {"FirstOpenForWriting", Hold::kOpenForWriting, "a.txt"},
    {"SecondOpenForWriting", Hold::kOpenForWriting, "b.txt"},
    {"FirstReadWithoutSharing", Hold::kReadWithoutSharing, "a.txt"},
    {"SecondReadWithoutSharing", Hold::kReadWithoutSharing, "b.txt"},
};

class InputHeld : public ProgramTest, public ::testing::WithParamInterface<HoldCase> {};

// Nothing is created before both inputs are read, so the results of an earlier run stay.
TEST_P(InputHeld, CannotBeOpened) {
  const HoldCase& c = GetParam();
  if ((c.hold == Hold::kExclusiveLock) == kOnWindows) {
    GTEST_SKIP() << (kOnWindows ? "a lock of POSIX programs" : "a sharing mode of Windows handles");
  }
  Write("a.txt", kFruitA);
  Write("b.txt", kFruitB);
  Write("a.samevalue.txt", "earlier\r\n");
  ProgramRun run;
  {
#ifdef _WIN32
    const HeldFile held(PathOf(c.input),
                        c.hold == Hold::kOpenForWriting ? GENERIC_WRITE : GENERIC_READ,
                        c.hold == Hold::kOpenForWriting ? FILE_SHARE_READ : 0);
#else
    const HeldFile held(PathOf(c.input));
#endif
    run = Run({"a.txt", "b.txt"});
  }
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectOpenFailureReport(run.err, PathOf(c.input));
  if (!kOnWindows) {
    EXPECT_NE(run.err.find(std::strerror(kHeldByAnotherError)), std::string::npos) << run.err;
  }
  ExpectFolder({{"a.txt", kFruitA}, {"b.txt", kFruitB}, {"a.samevalue.txt", "earlier\r\n"}});
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputHeld, ::testing::ValuesIn(kHolds),
                         [](const auto& info) { return std::string(info.param.name); });

using TwoRuns = ProgramTest;

#ifndef _WIN32

// The first run is held inside its open of the fifth result file, the four before it open and
// locked; the second run starts then, and only then is the first let go. So the two always
// overlap in the same way, however fast or slow either is.
TEST_F(TwoRuns, TheSecondFailsWhileTheFirstHoldsTheResults) {
  Write("a.txt", kFruitA);
  Write("b.txt", kFruitB);
  Write("a.samevalue.txt", "earlier\r\n");
  LeaseGate gate(PathOf("a.samevalue.txt"), F_RDLCK);
  std::future<ProgramRun> started = std::async(std::launch::async, [this] {
    return Run({"a.txt", "b.txt"});
  });
  const bool held = gate.AwaitOpener(started);
  ProgramRun second;
  bool overlapped = false;
  if (held) {
    second = Run({"a.txt", "b.txt"});
    // Readers are let in while the first run holds its result files.
    EXPECT_EQ(ReadFileBytes(PathOf("a.duplicate.txt")), std::optional<std::string>(""));
    overlapped = started.wait_for(0s) != std::future_status::ready;
  }
  gate.Release();
  const ProgramRun first = started.get();
  ASSERT_TRUE(held) << "the first run never opened its fifth result file";
  EXPECT_TRUE(overlapped) << "the first run went on before the second ended";

  EXPECT_EQ(second.exitCode, 1);
  ExpectSameBytes(second.out, "", "standard output of the second run");
  ExpectFailureReport(second.err, "TextFileError", IoErrorLine(kHeldByAnotherError));
  const FolderContent expected = ModelFolder("a.txt", kFruitA, "b.txt", kFruitB);
  ExpectRun(first, 0, Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

#else

// No Windows call holds a program inside its open, so the first run is played by the test: it
// holds the five result files as a running linemate holds them, writing to them.
TEST_F(TwoRuns, TheSecondFailsWhileTheFirstHoldsTheResults) {
  Write("a.txt", kFruitA);
  Write("b.txt", kFruitB);
  const char* const names[] = {"a.duplicate.txt", "a.difference.txt", "b.duplicate.txt",
                               "b.difference.txt", "a.samevalue.txt"};
  {
    std::list<HeldFile> holds;  // a list builds each hold in place
    for (const char* name : names) {
      holds.emplace_back(PathOf(name), GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
      holds.back().Append("first\r\n");
    }
    const ProgramRun second = Run({"a.txt", "b.txt"});
    EXPECT_EQ(second.exitCode, 1);
    ExpectSameBytes(second.out, "", "standard output of the second run");
    ExpectFailureReport(second.err, "TextFileError", IoErrorLine(kHeldByAnotherError));
    // Readers are let in while the result files are held, and nothing was emptied.
    for (const char* name : names) {
      EXPECT_EQ(ReadFileBytes(PathOf(name)), std::optional<std::string>("first\r\n")) << name;
    }
  }
  const FolderContent expected = ModelFolder("a.txt", kFruitA, "b.txt", kFruitB);
  ExpectRun(Run({"a.txt", "b.txt"}), 0, Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

#endif

// What becomes of the second input after the argument tests passed and before it is opened.
enum class Change { kRemoved, kReplacedByFolder };

struct ChangeCase {
  const char* name;
  Change change;
  int error;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

const ChangeCase kChanges[] = {
    {"Removed", Change::kRemoved, ENOENT},
    {"ReplacedByAFolder", Change::kReplacedByFolder, EISDIR},
};

class SecondInputChanged : public ProgramTest, public ::testing::WithParamInterface<ChangeCase> {};

#ifndef _WIN32

// The run is held inside its open of the first input, after the argument tests, while the test
// changes the second. (A FIFO as the first input would not hold it: the program reads as many
// bytes as the size it finds, and a FIFO has none, so it goes on as soon as a writer comes.)
TEST_P(SecondInputChanged, CannotBeOpened) {
  const ChangeCase& c = GetParam();
  Write("a.txt", kFruitA);
  Write("b.txt", kFruitB);
  LeaseGate gate(PathOf("a.txt"), F_WRLCK);
  std::future<ProgramRun> started = std::async(std::launch::async, [this] {
    return Run({"a.txt", "b.txt"});
  });
  const bool held = gate.AwaitOpener(started);
  if (held) {
    std::filesystem::remove(PathOf("b.txt"));
    if (c.change == Change::kReplacedByFolder) MakeFolder("b.txt");
  }
  gate.Release();
  const ProgramRun run = started.get();
  ASSERT_TRUE(held) << "the run never opened its first input";

  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectOpenFailureReport(run.err, PathOf("b.txt"));
  EXPECT_NE(run.err.find(std::strerror(c.error)), std::string::npos) << run.err;
  FolderContent expected = {{"a.txt", kFruitA}};
  if (c.change == Change::kReplacedByFolder) expected["b.txt/"] = "";
  ExpectFolder(expected);
}

#else

TEST_P(SecondInputChanged, CannotBeOpened) {
  GTEST_SKIP() << "nothing holds a Windows program between its argument tests and its reads: "
                  "Wine opens files without waiting, so a lease taken on its Unix side makes "
                  "the open fail with a sharing violation instead of holding it";
}

#endif

INSTANTIATE_TEST_SUITE_P(AfterTheArgumentTests, SecondInputChanged, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

using LinkMadeDuringTheRun = ProgramTest;

#ifndef _WIN32

// The argument tests find no result name that leads to an input; then, while the run reads its
// inputs, another program makes a.duplicate.txt a link to b.txt. The input must still not be
// written.
TEST_F(LinkMadeDuringTheRun, LeavesTheInputUnchanged) {
  Write("a.txt", "x\r\nx\r\ny\r\n");
  Write("b.txt", kFruitB);
  LeaseGate gate(PathOf("a.txt"), F_WRLCK);
  std::future<ProgramRun> started = std::async(std::launch::async, [this] {
    return Run({"a.txt", "b.txt"});
  });
  const bool held = gate.AwaitOpener(started);
  if (held) std::filesystem::create_symlink("b.txt", PathOf("a.duplicate.txt"));
  gate.Release();
  started.get();
  ASSERT_TRUE(held) << "the run never opened its first input";
  ExpectSameBytes(ReadFileBytes(PathOf("b.txt")).value_or("<none>"), kFruitB, "b.txt");
}

#else

TEST_F(LinkMadeDuringTheRun, LeavesTheInputUnchanged) {
  GTEST_SKIP() << "nothing holds a Windows program between its argument tests and its reads";
}

#endif

}  // namespace
