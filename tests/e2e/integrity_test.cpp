// What must never give exit code 0 with wrong results: sorted runs that the disk gives back
// damaged, and an input that another program writes while it is read. And what must not stop a
// run that is sound: a change of an input's status alone, or an address-space limit that leaves
// room for the threads. Each run ends with the right results, or with the report and exit code 1.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/comparison_model.h"
#include "support/error_numbers.h"
#include "support/expected_texts.h"
#include "support/failure_report.h"
#include "support/lease_gate.h"
#include "support/process_watch.h"
#include "support/program_test.h"

#ifdef _WIN32
#include "support/wine_unix_side.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Log lines of about 200 bytes, so that a large input holds few lines for the model to sort.
std::string WideLines(unsigned seed, std::uint64_t bytes) {
  std::string text;
  std::uint64_t value = seed;
  const std::string tail(160, '.');
  while (text.size() < bytes) {
    value = value * 6364136223846793005ull + 1442695040888963407ull;
    text += "2024-06-11 10:00:00 request " + std::to_string((value >> 33) % 200000) + tail + "\r\n";
  }
  return text;
}

// The input as it is read: whole in memory, or in pieces through runs.
struct ReadPath {
  const char* name;
  Environment setting;
};

void PrintTo(const ReadPath& p, std::ostream* os) { *os << p.name; }

enum class StatusChange { kSameMode, kNewLink, kReadTime, kSameOwner };

struct StatusCase {
  const char* name;
  StatusChange change;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

const StatusCase kStatusChanges[] = {{"ModeSetAsItWas", StatusChange::kSameMode},
                                     {"HardLinkMade", StatusChange::kNewLink},
                                     {"ReadTimeTouched", StatusChange::kReadTime},
                                     {"OwnerSetAsItWas", StatusChange::kSameOwner}};

#ifndef _WIN32

// Lines of sixteen hex digits, as random as the seed makes them, some of them repeated.
std::string HexLines(unsigned seed, int count) {
  std::string text;
  std::uint64_t value = seed;
  char line[24];
  for (int i = 0; i < count; ++i) {
    value = value * 6364136223846793005ull + 1442695040888963407ull;
    std::snprintf(line, sizeof line, "%016llx\r\n",
                  static_cast<unsigned long long>((value >> 20) % 400000));
    text += line;
  }
  return text;
}

enum class Damage { kOneBitInOneRun, kFourKiBZeroedInEveryRun };

struct DamageCase {
  const char* name;
  Damage damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kDamages[] = {{"OneBitFlippedInOneRun", Damage::kOneBitInOneRun},
                               {"FourKiBZeroedInEveryRun", Damage::kFourKiBZeroedInEveryRun}};

void DamageRun(const std::string& procPath, Damage damage) {
  const int fd = open(procPath.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0) << procPath;
  struct stat status;
  ASSERT_EQ(fstat(fd, &status), 0);
  const auto size = static_cast<std::size_t>(status.st_size);
  if (damage == Damage::kOneBitInOneRun) {
    char byte = 0;
    const auto at = static_cast<off_t>(size / 2);
    ASSERT_EQ(pread(fd, &byte, 1, at), 1);
    byte = static_cast<char>(byte ^ 0x20);
    ASSERT_EQ(pwrite(fd, &byte, 1, at), 1);
  } else {
    // Past the first blocks, which the merge may have read already.
    const std::size_t at = size / 2 / 4096 * 4096;
    const std::string zeros(std::min<std::size_t>(size - at, 4096), '\0');
    ASSERT_EQ(pwrite(fd, zeros.data(), zeros.size(), static_cast<off_t>(at)),
              static_cast<ssize_t>(zeros.size()));
  }
  close(fd);
}

class DamagedRuns : public ProgramTest, public ::testing::WithParamInterface<DamageCase> {};

// The runs are damaged on disk while the program waits to open its first result file: all runs
// are written then, and the merge has not read them yet. Whether the blocks are packed (many
// threads) or plain (few), the merge finds the damage and reports it; it never ends with 0.
TEST_P(DamagedRuns, EndTheRunWithTheReport) {
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(std::string(threads) + " threads");
    Write("a.txt", HexLines(1, 60000));
    Write("b.txt", HexLines(2, 40000));
    Write("a.duplicate.txt", "earlier\r\n");
    MakeFolder("tmp");
    const Environment setting = {
        {"LINEMATE_MEMORY", "256K"}, {"TMPDIR", PathOf("tmp")}, {"LINEMATE_THREADS", threads}};
    ProgramRun run;
    {
      LeaseGate gate(PathOf("a.duplicate.txt"), F_RDLCK);
      std::future<ProgramRun> started = std::async(std::launch::async, [&] {
        return Run({"a.txt", "b.txt"}, setting);
      });
      ASSERT_TRUE(gate.AwaitOpener(started)) << "the program never opened a result file";
      const std::optional<pid_t> pid = FindProgramIn(folder);
      ASSERT_TRUE(pid.has_value());
      const std::vector<std::string> runs = OpenFilesOf(*pid, PathOf("tmp"));
      EXPECT_FALSE(runs.empty()) << "no run file is open";
      for (const std::string& path : runs) {
        DamageRun(path, GetParam().damage);
        if (GetParam().damage == Damage::kOneBitInOneRun) break;
      }
      gate.Release();
      run = started.get();
    }
    EXPECT_EQ(run.exitCode, 1);
    ExpectSameBytes(run.out, "", "standard output");
    ExpectFailureReport(run.err, "TextFileError", IoErrorLine(kCorruptDataError));
    EXPECT_NE(run.err.find(" 00000060 "), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(PathOf("tmp"))) << "a temporary file was left";
    std::filesystem::remove_all(PathOf("tmp"));
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedRuns, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

class WatchedRead : public ProgramTest {
 protected:
  // Runs the program on a.txt and b.txt and calls act once, while it reads a.txt: past the few
  // samples of its start that the plan takes, into its first pieces. False where the run went
  // past the read before it could be caught, or had read readNoFurther bytes by the time act
  // returned: a test thread that a loaded machine holds back may act only once the program has
  // read and checked the whole input, and what it then does is no longer during the read.
  bool RunActingWhileReading(
      const Environment& setting, const std::function<void()>& act, ProgramRun& run,
      std::uint64_t readNoFurther = std::numeric_limits<std::uint64_t>::max()) {
    constexpr std::uint64_t kPastTheSamples = 2 << 20;
    // An attempt that was not caught left the results of its run.
    for (const char* result : {"a.duplicate.txt", "a.difference.txt", "b.duplicate.txt",
                               "b.difference.txt", "a.samevalue.txt"}) {
      std::filesystem::remove(PathOf(result));
    }
    std::future<ProgramRun> started = std::async(std::launch::async, [&] {
      return Run({"a.txt", "b.txt"}, setting);
    });
    std::optional<pid_t> pid;
    bool acted = false;
    bool inTime = false;
    while (!acted && started.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      if (!pid) pid = FindProgramIn(folder);
      if (pid && !OpenFilesOf(*pid, PathOf("a.txt")).empty() &&
          BytesReadBy(*pid) > kPastTheSamples) {
        act();
        acted = true;
        // The bytes read count every file the program read, so they are at least a.txt's.
        const std::uint64_t read = BytesReadBy(*pid);
        inTime = read > 0 && read < readNoFurther &&
                 started.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
      }
    }
    run = started.get();
    return acted && inTime;
  }
};

const ReadPath kReadPaths[] = {
    {"Whole", {{"LINEMATE_THREADS", "1"}}},
    {"InPieces", {{"LINEMATE_THREADS", "1"}, {"LINEMATE_MEMORY", "16M"}}},
};

constexpr std::uint64_t kLargeInput = 48 << 20;

struct WriteCase {
  const char* name;
  double at;          // where the write lands, as a share of the file
  bool setsTimeBack;  // the writer gives the file its old last-write time again
  bool reported;      // false: what was read is the file as it stands after the write
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

const WriteCase kWrites[] = {{"WhereItWasRead", 0.05, false, true},
                             {"WhereItIsStillToBeRead", 0.90, false, true},
                             {"WhereItWasReadSettingTheTimeBack", 0.05, true, true},
                             {"WhereItIsStillToBeReadSettingTheTimeBack", 0.90, true, false}};

class WrittenWhileRead : public WatchedRead,
                         public ::testing::WithParamInterface<std::tuple<ReadPath, WriteCase>> {};

// Another program writes 64 KiB in place while the first input is read, its size unchanged, and
// perhaps gives the file its old last-write time again: the text read may mix the old content
// with the new, so the run ends with the report before any result file exists, on either path.
// Only where the time was set back and the write came before the read reached it, what was read
// is the file's new content whole, and the run compares it.
TEST_P(WrittenWhileRead, EndsTheRunOrComparesWhatTheFileHolds) {
  const auto& [path, write] = GetParam();
  const std::string first = WideLines(1, kLargeInput);
  const std::string second = WideLines(2, 1 << 20);
  ProgramRun run;
  bool caught = false;
  for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
    Write("a.txt", first);
    Write("b.txt", second);
    caught = RunActingWhileReading(
        path.setting,
        [this, &first, &write] {
          const int fd = open(PathOf("a.txt").c_str(), O_WRONLY | O_CLOEXEC);
          struct stat before;
          fstat(fd, &before);
          const std::string bytes(64 << 10, 'Z');
          const auto offset = static_cast<off_t>(static_cast<double>(first.size()) * write.at);
          EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset),
                    static_cast<ssize_t>(bytes.size()));
          if (write.setsTimeBack) {
            const timespec times[2] = {before.st_atim, before.st_mtim};
            EXPECT_EQ(futimens(fd, times), 0);
          }
          close(fd);
        },
        run, write.reported ? first.size() : static_cast<std::uint64_t>(first.size() * write.at));
  }
  ASSERT_TRUE(caught) << "the program was never caught reading the input";
  if (!write.reported) {
    const std::string now = ReadFileBytes(PathOf("a.txt")).value_or("");
    const FolderContent expected = ModelFolder("a.txt", now, "b.txt", second);
    ExpectRun(run, 0, Summary("a.txt", "b.txt", expected), "");
    ExpectFolder(expected);
    return;
  }
  EXPECT_EQ(run.exitCode, 1);
  ExpectSameBytes(run.out, "", "standard output");
  ExpectFailureReport(run.err, "InputOpenError",
                      kOpenHead + PathOf("a.txt") + kOpenMiddle + kInputChanged + ".");
  EXPECT_FALSE(std::filesystem::exists(PathOf("a.duplicate.txt")));
  EXPECT_FALSE(std::filesystem::exists(PathOf("a.samevalue.txt")));
}

INSTANTIATE_TEST_SUITE_P(Inputs, WrittenWhileRead,
                         ::testing::Combine(::testing::ValuesIn(kReadPaths),
                                            ::testing::ValuesIn(kWrites)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

void ChangeStatus(StatusChange change, const std::string& path, const std::string& linkPath) {
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  switch (change) {
    case StatusChange::kSameMode:
      EXPECT_EQ(chmod(path.c_str(), status.st_mode & 07777), 0);
      break;
    case StatusChange::kNewLink:
      EXPECT_EQ(link(path.c_str(), linkPath.c_str()), 0);
      break;
    case StatusChange::kReadTime: {
      const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
      EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
      break;
    }
    case StatusChange::kSameOwner:
      EXPECT_EQ(chown(path.c_str(), status.st_uid, status.st_gid), 0);
      break;
  }
}

class StatusTouchedWhileRead
    : public WatchedRead,
      public ::testing::WithParamInterface<std::tuple<ReadPath, StatusCase>> {};

// A change of the input's status alone, while it is read, leaves every byte as it was: the run
// goes on to the right results.
TEST_P(StatusTouchedWhileRead, LeavesTheRunAlone) {
  const auto& [path, change] = GetParam();
  const std::string first = WideLines(3, kLargeInput);
  const std::string second = WideLines(4, 1 << 20);
  ProgramRun run;
  bool caught = false;
  for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
    std::filesystem::remove(PathOf("a.link"));
    Write("a.txt", first);
    Write("b.txt", second);
    caught = RunActingWhileReading(
        path.setting,
        [this, kind = change.change] { ChangeStatus(kind, PathOf("a.txt"), PathOf("a.link")); },
        run);
  }
  ASSERT_TRUE(caught) << "the program was never caught reading the input";
  FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
  if (change.change == StatusChange::kNewLink) expected["a.link"] = first;
  ExpectRun(run, 0, Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, StatusTouchedWhileRead,
                         ::testing::Combine(::testing::ValuesIn(kReadPaths),
                                            ::testing::ValuesIn(kStatusChanges)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

#endif

// Lines of eight hex digits with one line of 3 MiB in the middle, the same in both inputs: the
// readers of the merge hold it, the line before it and a block at once.
std::string ShortLinesAroundALongOne(unsigned seed) {
  std::string text;
  std::uint64_t value = seed;
  char line[16];
  for (int i = 0; i < 200000; ++i) {
    value = value * 6364136223846793005ull + 1442695040888963407ull;
    std::snprintf(line, sizeof line, "%08llx\r\n", static_cast<unsigned long long>(value >> 32));
    text += line;
    if (i == 100000) text += "L" + std::string(std::size_t{3} << 20, 'x') + "\r\n";
  }
  return text;
}

// Changes the status of a file again and again until stopped, as a backup or an indexing program
// may: natively from a thread of the test, under Wine from a loop of Wine's Unix side, since the
// Windows test itself can change no mode or owner that the Unix side keeps.
class StatusChanger {
 public:
  StatusChanger(StatusChange change, std::string path, std::string linkPath, std::string marks)
      : change_(change),
        path_(std::move(path)),
        link_(std::move(linkPath)),
        marks_(std::move(marks)) {}
  ~StatusChanger() { Stop(); }

  // Gives the reason where no changer can be started.
  std::optional<std::string> Start() {
#ifdef _WIN32
    const std::string file = wine_unix_side::UnixPathOf(path_);
    const std::string link = wine_unix_side::UnixPathOf(link_);
    const std::string marks = wine_unix_side::UnixPathOf(marks_);
    if (file.empty()) return "a status is changed through Wine's Unix side, and this is no Wine";
    const std::string q = "'" + file + "'";
    // What each kind of change runs in the loop, after what it finds out first.
    const std::string first[] = {"m=$(stat -c %a " + q + "); ", "", "",
                                 "o=$(stat -c %u:%g " + q + "); "};
    const std::string step[] = {"chmod $m " + q, "ln -f " + q + " '" + link + "'", "touch -a " + q,
                                "chown $o " + q};
    const auto kind = static_cast<std::size_t>(change_);
    const std::string loop = first[kind] + "n=0; while [ ! -e '" + marks + "-stop' ]; do " +
                             step[kind] + "; n=$((n+1)); done; echo $n > '" + marks + "-count'";
    if (!wine_unix_side::StartUnixProgram("/bin/sh -c \"" + loop + "\"")) {
      return "Wine could not start the Unix shell";
    }
#else
    thread_ = std::thread([this] {
      while (!stop_) {
        if (change_ == StatusChange::kNewLink) std::filesystem::remove(link_);
        ChangeStatus(change_, path_, link_);
        ++changes_;
      }
    });
#endif
    started_ = true;
    return std::nullopt;
  }

  // Ends the changes; gives how many were made.
  std::uint64_t Stop() {
    if (!started_) return changes_;
    started_ = false;
#ifdef _WIN32
    WriteFileBytes(marks_ + "-stop", "");
    changes_ = std::stoull(wine_unix_side::AwaitLine(marks_ + "-count"));
#else
    stop_ = true;
    thread_.join();
#endif
    return changes_;
  }

 private:
  StatusChange change_;
  std::string path_;
  std::string link_;
  std::string marks_;
  bool started_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> changes_{0};
#ifndef _WIN32
  std::thread thread_;
#endif
};

// Whole with one thread or all, through runs of a small budget with all threads, through larger
// runs with one.
const ReadPath kLoopedPaths[] = {
    {"Whole", {{"LINEMATE_THREADS", "1"}}},
    {"WholeWithEveryThread", {}},
    {"InSmallPieces", {{"LINEMATE_MEMORY", "1M"}}},
    {"InPieces", {{"LINEMATE_THREADS", "1"}, {"LINEMATE_MEMORY", "16M"}}},
};

class StatusTouchedThroughoutTheRun
    : public ProgramTest,
      public ::testing::WithParamInterface<std::tuple<ReadPath, StatusCase>> {};

// The first input's status keeps changing for the whole run: while it is read, and again while
// it is read once more to be compared with what was read. Its size, its last-write time and its
// bytes stay as they were, so the run goes on to the right results however often the status
// moved.
TEST_P(StatusTouchedThroughoutTheRun, LeavesTheRunAlone) {
  const auto& [path, change] = GetParam();
  const std::string first = WideLines(7, 16 << 20);
  const std::string second = WideLines(8, 1 << 20);
  Write("a.txt", first);
  Write("b.txt", second);
  ProgramRun run;
  {
    StatusChanger changer(change.change, PathOf("a.txt"), PathOf("a.link"),
                          JoinPath(root, "status-loop"));
    if (auto reason = changer.Start()) GTEST_SKIP() << *reason;
    run = Run({"a.txt", "b.txt"}, path.setting);
    EXPECT_GT(changer.Stop(), 1u) << "the status was not changed again and again";
  }
  FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
  if (change.change == StatusChange::kNewLink) expected["a.link"] = first;
  ExpectRun(run, 0, Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, StatusTouchedThroughoutTheRun,
                         ::testing::Combine(::testing::ValuesIn(kLoopedPaths),
                                            ::testing::ValuesIn(kStatusChanges)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

struct AddressSpaceCase {
  const char* name;
  std::function<std::string(unsigned seed)> input;  // the first input of seed 1, the second of 2
  Environment extra;
  std::uint64_t lowest;  // the limits from lowest to highest, in steps
  std::uint64_t highest;
  std::uint64_t step;
  std::uint64_t ample;  // from here on every run completes
  std::optional<char> separator;
  // Where not 0, the sweep ends once every thread count completed at this many limits in a row.
  int settledAfter;
};

void PrintTo(const AddressSpaceCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

const AddressSpaceCase kAddressSpaceCases[] = {
    // Through runs where the limit is small, in memory where it is large.
    {"WideLinesOfTwentyMegabytes",
     [](unsigned seed) { return WideLines(4 + seed, (seed == 1 ? 12 : 8) * kMiB); },
     {},
     64 * kMiB,
     1024 * kMiB,
     32 * kMiB,
     256 * kMiB,
     std::nullopt,
     0},
    // A line far longer than the runs' buffers, in a run of each input.
    {"LongLineInShortLines",
     ShortLinesAroundALongOne,
     {{"LINEMATE_MEMORY", "64K"}},
     12 * kMiB,
     28 * kMiB,
     kMiB / 4,
     28 * kMiB,
     std::nullopt,
     4},
    // Small inputs where a thread's stack takes more than one thread needs for the whole run, in
    // a locale whose files take some of the room too.
    {"SmallInputsInTheJapaneseLocale",
     [](unsigned seed) { return WideLines(6 + seed, seed == 1 ? 1300000 : 1400000); },
     {{"LC_ALL", "ja_JP.UTF-8"}},
     8 * kMiB,
     96 * kMiB,
     2 * kMiB,
     32 * kMiB,
     ',',
     0},
};

class AddressSpace : public ProgramTest, public ::testing::WithParamInterface<AddressSpaceCase> {};

// Address-space limits at 1, 2 and 15 threads. Each run completes with the model's results, or
// ends with the memory report having touched no result of the run before. Where one thread
// completes, more complete too, and where the limit is ample, every run does: what the threads
// take for themselves and what the merge holds long lines in must be in the plan.
TEST_P(AddressSpace, EveryLimitAndThreadCountCompletesOrLeavesTheResultsAlone) {
  const AddressSpaceCase& c = GetParam();
  if (kOnWindows) GTEST_SKIP() << "Windows gives a test no address-space limit for a child";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers map more address space than any limit that lets them run";
#endif
  const std::string first = c.input(1);
  const std::string second = c.input(2);
  Write("a.txt", first);
  Write("b.txt", second);
  const FolderContent completed = ModelFolder("a.txt", first, "b.txt", second);
  const std::string summary = Summary("a.txt", "b.txt", completed, c.separator);
  const char* const results[] = {"a.duplicate.txt", "a.difference.txt", "b.duplicate.txt",
                                 "b.difference.txt", "a.samevalue.txt"};
  int settled = 0;
  for (std::uint64_t limit = c.lowest; limit <= c.highest; limit += c.step) {
    if (c.settledAfter != 0 && settled == c.settledAfter) return;
    bool oneCompleted = false;
    bool allCompleted = true;
    for (const char* threads : {"1", "2", "15"}) {
      SCOPED_TRACE(std::string(threads) + " threads, " + std::to_string(limit >> 10) + " KiB");
      for (const char* name : results) Write(name, "earlier\r\n");
      ChildSetup limited;
      limited.addressSpaceLimit = limit;
      limited.extra = c.extra;
      limited.extra["LINEMATE_THREADS"] = threads;
      const ProgramRun run = RunProgramWith(folder, {"a.txt", "b.txt"}, limited);
      if (std::string(threads) == "1") oneCompleted = run.exitCode == 0;
      allCompleted = allCompleted && run.exitCode == 0;
      if (run.exitCode == 0 || oneCompleted || limit >= c.ample) {
        ExpectRun(run, 0, summary, "");
        ExpectFolder(completed);
      } else {
        EXPECT_EQ(run.exitCode, 1);
        ExpectSameBytes(run.out, "", "standard output");
        ExpectFailureReport(run.err, "OutOfMemory", kOutOfMemory + ".");
        for (const char* name : results) EXPECT_EQ(ReadFileBytes(PathOf(name)), "earlier\r\n");
      }
      if (HasFailure()) return;
    }
    settled = allCompleted ? settled + 1 : 0;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, AddressSpace, ::testing::ValuesIn(kAddressSpaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
