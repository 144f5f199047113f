// The progress line: on a terminal's standard error, a run shows what it does once the delay
// (LINEMATE_PROGRESS_DELAY_MS, here 0) has passed, redrawn in place with "\r" and erased before
// anything else is printed. Into a file or a pipe nothing is written, and the results and the
// summary are the same either way.
#include <cstdio>
#include <string>

#include "support/comparison_model.h"
#include "support/program_test.h"

namespace {

// Inputs of lines of 13 bytes, with repeats; two inputs of the same head share lines, of
// different heads none.
std::string InputLines(unsigned seed, std::size_t count, const char* head = "row") {
  std::string text;
  unsigned value = seed;
  char line[32];
  for (std::size_t i = 0; i < count; ++i) {
    value = value * 1103515245u + 12345u;
    const int length = std::snprintf(line, sizeof line, "%s %07u\r\n", head, (value >> 8) % 900000);
    text.append(line, static_cast<std::size_t>(length));
  }
  return text;
}

const Environment kShowAtOnce = {{"LINEMATE_PROGRESS_DELAY_MS", "0"}};

using ProgressLine = ProgramTest;

TEST_F(ProgressLine, NothingOnAStandardErrorThatIsAFile) {
  const std::string first = InputLines(1, 300000);
  const std::string second = InputLines(2, 250000);
  Write("a.txt", first);
  Write("b.txt", second);
  const FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
  ExpectRun(Run({"a.txt", "b.txt"}, kShowAtOnce), 0, Summary("a.txt", "b.txt", expected), "");
  ExpectFolder(expected);
}

}  // namespace

#ifndef _WIN32
#include <fcntl.h>
#include <iconv.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include "support/failure_report.h"
#include "support/lease_gate.h"
#include "support/terminal_reading.h"

extern char** environ;

namespace {

// The phase names in Shift_JIS: 読み込み, 並べ替え, 一時ファイル書き出し, 照合.
enum Phase : std::size_t { kReading, kSorting, kWritingRuns, kMerging };
const std::string kPhaseNames[] = {
    "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD",
    "\x95\xC0\x82\xD7\x91\xD6\x82\xA6",
    "\x88\xEA\x8E\x9E\x83\x74\x83\x40\x83\x43\x83\x8B\x8F\x91\x82\xAB\x8F\x6F\x82\xB5",
    "\x8F\xC6\x8D\x87",
};

// The program on a fresh pseudo-terminal in raw mode (no line-end translation) as its standard
// error, and its standard output there too or in a capture file. The terminal is read while the
// program runs, so that a test can look at what it shows at a point of the run. A terminal of 0
// columns tells none, as a serial line may.
class TerminalRun {
 public:
  TerminalRun(const std::string& folder, const std::vector<std::string>& arguments,
              const Environment& extra, bool outputOnTerminal, unsigned short columns = 0)
      : outPath_(folder + ".out") {
    termios raw{};
    cfmakeraw(&raw);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    int terminal = -1;
    if (openpty(&master_, &terminal, nullptr, &raw, &size) != 0)
      throw std::runtime_error("no pseudo-terminal");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputOnTerminal) {
      posix_spawn_file_actions_adddup2(&actions, terminal, 1);
    } else {
      posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    }
    posix_spawn_file_actions_adddup2(&actions, terminal, 2);
    posix_spawn_file_actions_addclose(&actions, terminal);
    posix_spawn_file_actions_addclose(&actions, master_);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string variable(*entry);
      if (!extra.contains(variable.substr(0, variable.find('=')))) variables.push_back(variable);
    }
    for (const auto& [name, value] : extra) variables.push_back(name + "=" + value);
    std::vector<std::string> words{ProgramPath()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const int spawned = posix_spawn(&child_, words[0].c_str(), &actions, nullptr,
                                    Pointers(words).data(), Pointers(variables).data());
    posix_spawn_file_actions_destroy(&actions);
    // Held open until the end, so that no byte the program wrote is lost when it exits.
    terminal_ = terminal;
    if (spawned != 0) throw std::runtime_error("cannot start the program");
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;
  ~TerminalRun() {
    close(terminal_);
    close(master_);
  }

  // Reads the terminal until the program has ended; err holds what the terminal showed, out
  // what went to the capture file.
  ProgramRun Finish() {
    status_ = ReadTerminalUntilExit(master_, child_, [this](std::string_view piece) {
      const std::lock_guard<std::mutex> guard(lock_);
      shown_ += piece;
    });
    ProgramRun run;
    run.exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    run.err = ShownSoFar();
    if (const auto out = ReadFileBytes(outPath_)) run.out = *out;
    std::remove(outPath_.c_str());
    return run;
  }

  std::string ShownSoFar() {
    const std::lock_guard<std::mutex> guard(lock_);
    return shown_;
  }

  void Signal(int signal) const { kill(child_, signal); }
  // After Finish: the signal that ended the program, 0 where it exited.
  int EndingSignal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

 private:
  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  std::string outPath_;
  int master_ = -1;
  int terminal_ = -1;
  pid_t child_ = -1;
  int status_ = 0;
  std::mutex lock_;
  std::string shown_;
};

// The terminal of the suite's C locale shows the texts in UTF-8; back in Shift_JIS, a line's
// width in columns is its length in bytes.
std::string InShiftJis(const std::string& utf8) {
  const iconv_t converter = iconv_open("CP932", "UTF-8");
  std::string converted(utf8.size() + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* out = converted.data();
  std::size_t outLeft = converted.size();
  const bool whole = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  EXPECT_TRUE(whole) << "not UTF-8: " << ShownBytes(utf8);
  converted.resize(converted.size() - outLeft);
  return converted;
}

// A progress line drawn: its text without the padding, its phase and its share in percent.
struct DrawnLine {
  std::string text;
  std::size_t phase = 0;
  int percent = 0;
};

// What a terminal transcript holds: the progress lines drawn, and everything else.
struct Transcript {
  std::vector<DrawnLine> lines;
  std::string rest;        // the other texts, in their order
  bool endsShown = false;  // the transcript ends with a line drawn and not erased
  std::vector<std::string> faults;
};

// The phase whose name begins at the offset, or none.
std::optional<std::size_t> PhaseAt(const std::string& text, std::size_t at) {
  for (std::size_t phase = 0; phase < std::size(kPhaseNames); ++phase) {
    const std::string& name = kPhaseNames[phase];
    if (text.compare(at, name.size(), name) == 0) return phase;
    // On a narrow terminal the line may end inside the name: two characters of it at least, and
    // then blanks or the next carriage return.
    std::size_t same = 0;
    while (at + same < text.size() && same < name.size() && text[at + same] == name[same]) ++same;
    same -= same % 2;
    const bool ends = at + same == text.size() || text[at + same] == ' ' || text[at + same] == '\r';
    if (same >= 4 && ends) return phase;
  }
  return std::nullopt;
}

// The columns a line may take on a terminal of the width: one is left for the cursor, two for the
// echo of Ctrl-C after the line; a terminal that tells no width counts as 80 columns.
std::size_t RoomOf(std::size_t columns) { return (columns == 0 ? 80 : columns) - 3; }

// Takes the draws ("\r", a line, blanks over what a longer line before left) and the erasures
// ("\r", blanks over the line, "\r") out of a Shift_JIS transcript, and checks each of them
// against a terminal of the width. Reading and writing runs count bytes, sorting and merging
// lines (行); a line too wide for the terminal shows its head alone.
Transcript ReadTranscript(const std::string& text, std::size_t columns = 0) {
  const std::size_t room = RoomOf(columns);
  static const std::regex kBytes(R"(  \d+\.\d (MB|GB) / \d+\.\d \1  (\d|[1-9]\d|100)%  \d+ MB/s)");
  static const std::regex kLines("  \\d+ / \\d+ \x8Ds  (\\d|[1-9]\\d|100)%  \\d+ \x8Ds/s");
  Transcript transcript;
  std::size_t shown = 0;  // the width of the line on the terminal; 0 for none
  std::size_t at = 0;
  while (at < text.size()) {
    const std::optional<std::size_t> phase =
        text[at] == '\r' ? PhaseAt(text, at + 1) : std::nullopt;
    if (phase) {
      const std::size_t name = kPhaseNames[*phase].size();
      const std::size_t end = std::min(text.find('\r', at + 1), text.size());
      std::string drawn = text.substr(at + 1, end - at - 1);
      const std::size_t width = drawn.find_last_not_of(' ') + 1;
      const std::size_t padding = drawn.size() - width;
      drawn.resize(width);
      const bool inLines = *phase == kSorting || *phase == kMerging;
      std::smatch figures;
      const std::string tail = drawn.substr(std::min(name, drawn.size()));
      // A head cut at the room loses at most a double-byte character and two blanks.
      const bool whole = std::regex_match(tail, figures, inLines ? kLines : kBytes);
      if ((!whole && width + 3 < room) || width + padding > room)
        transcript.faults.push_back("ill-formed line \"" + ShownBytes(drawn) + "\" of " +
                                    std::to_string(width + padding) + " columns");
      const std::string percent = figures.empty() ? "0" : figures[inLines ? 1 : 2].str();
      if (padding != (std::min(shown, room) > width ? std::min(shown, room) - width : 0))
        transcript.faults.push_back("padding of " + std::to_string(padding) + " after a line of " +
                                    std::to_string(shown));
      transcript.lines.push_back({drawn, *phase, std::stoi(percent)});
      shown = width;
      at = end;
      continue;
    }
    if (shown > 0) {
      const std::string erasure = "\r" + std::string(shown, ' ') + "\r";
      if (text.compare(at, erasure.size(), erasure) == 0) {
        at += erasure.size();
        shown = 0;
        continue;
      }
      transcript.faults.push_back("text over the line: \"" + ShownBytes(text.substr(at, 40)) +
                                  "\"");
      shown = 0;
    }
    transcript.rest += text[at++];
  }
  transcript.endsShown = shown > 0;
  return transcript;
}

void ExpectWellDrawn(const Transcript& transcript, const std::string& rest) {
  EXPECT_FALSE(transcript.lines.empty()) << "no progress line";
  EXPECT_FALSE(transcript.endsShown) << "the line was left on the terminal";
  for (const std::string& fault : transcript.faults) ADD_FAILURE() << fault;
  ExpectSameBytes(transcript.rest, rest, "the terminal without the progress line");
}

class ProgressOnTerminal : public ProgramTest {
 protected:
  ProgramRun RunOnTerminal(const std::vector<std::string>& arguments, bool outputOnTerminal,
                           const Environment& extra = kShowAtOnce, unsigned short columns = 0) {
    TerminalRun run(folder, arguments, extra, outputOnTerminal, columns);
    return run.Finish();
  }

  // Runs the program with its standard error on a terminal and again into a file; both must
  // give the same summary and results.
  void ExpectSameAsInAFile(const std::string& first, const std::string& second) {
    Write("a.txt", first);
    Write("b.txt", second);
    const FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
    const std::string summary = Summary("a.txt", "b.txt", expected);
    const ProgramRun run = RunOnTerminal({"a.txt", "b.txt"}, false);
    EXPECT_EQ(run.exitCode, 0);
    ExpectSameBytes(run.out, summary, "standard output");
    ExpectWellDrawn(ReadTranscript(InShiftJis(run.err)), "");
    ExpectFolder(expected);
  }
};

TEST_F(ProgressOnTerminal, DrawnAndErasedWhileTheSummaryIsTheSame) {
  ExpectSameAsInAFile(InputLines(1, 300000), InputLines(2, 250000));
}

// An input whose text ends at a NUL byte at once has no lines, however long it is: its line
// comes after the line drawn while it was read.
TEST_F(ProgressOnTerminal, ErasedBeforeTheLineOfAnInputWithoutLines) {
  const std::string first = '\0' + InputLines(5, 1000000);
  const std::string second = InputLines(6, 100);
  Write("a.txt", first);
  Write("b.txt", second);
  const FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
  const ProgramRun run = RunOnTerminal({"a.txt", "b.txt"}, true);
  EXPECT_EQ(run.exitCode, 0);
  const Transcript transcript = ReadTranscript(InShiftJis(run.err));
  ExpectWellDrawn(transcript,
                  ZeroLinesLineOf("a.txt", first) + Summary("a.txt", "b.txt", expected));
  ExpectFolder(expected);
}

// On terminals of each width, and one that tells none (80 columns): a line too wide shows its
// head, which never reaches the last column, and nothing of it is left after what follows.
class ProgressErased : public ProgressOnTerminal,
                       public ::testing::WithParamInterface<unsigned short> {};

// Both streams on one terminal: the summary comes only after the line is erased.
TEST_P(ProgressErased, BeforeTheSummary) {
  const std::string first = InputLines(3, 300000);
  const std::string second = InputLines(4, 250000);
  Write("a.txt", first);
  Write("b.txt", second);
  const FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
  const ProgramRun run = RunOnTerminal({"a.txt", "b.txt"}, true, kShowAtOnce, GetParam());
  EXPECT_EQ(run.exitCode, 0);
  ExpectWellDrawn(ReadTranscript(InShiftJis(run.err), GetParam()),
                  Summary("a.txt", "b.txt", expected));
  ExpectFolder(expected);
}

// A result file that cannot be made ends the run after both inputs were read: the report comes
// after the line is erased.
TEST_P(ProgressErased, BeforeTheFailureReport) {
  Write("a.txt", InputLines(7, 1000000));
  Write("b.txt", InputLines(8, 1000000));
  MakeFolder("b.difference.txt");
  const ProgramRun run = RunOnTerminal({"a.txt", "b.txt"}, false, kShowAtOnce, GetParam());
  EXPECT_EQ(run.exitCode, 1);
  const Transcript transcript = ReadTranscript(InShiftJis(run.err), GetParam());
  ExpectWellDrawn(transcript, transcript.rest);
  ExpectFailureReport(transcript.rest, "TextFileError", kAccessDenied + ".");
}

std::string WidthName(unsigned short columns) {
  return columns == 0 ? std::string("Untold") : std::to_string(columns) + "Columns";
}

INSTANTIATE_TEST_SUITE_P(Widths, ProgressErased, ::testing::Values(0, 40, 20),
                         [](const auto& info) { return WidthName(info.param); });

// While the program waits (here in the open of its first result file), the line stays on the
// terminal, drawn in place with "\r".
TEST_F(ProgressOnTerminal, StaysShownWhileTheRunIsBusy) {
  Write("a.txt", InputLines(9, 1000000));
  Write("b.txt", InputLines(10, 1000));
  Write("a.duplicate.txt", "");
  LeaseGate gate(PathOf("a.duplicate.txt"), F_RDLCK);
  TerminalRun run(folder, {"a.txt", "b.txt"}, kShowAtOnce, false);
  std::future<ProgramRun> finished =
      std::async(std::launch::async, [&run] { return run.Finish(); });
  const bool met = gate.AwaitOpener(finished);
  // The line was written before the open began; give the reading thread a moment for it.
  std::string shown;
  for (int i = 0; met && i < 1000 && shown.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    shown = run.ShownSoFar();
  }
  gate.Release();
  const ProgramRun ended = finished.get();
  ASSERT_TRUE(met) << "the program did not open its first result file";
  const Transcript whileWaiting = ReadTranscript(InShiftJis(shown));
  EXPECT_TRUE(shown.starts_with("\r")) << ShownBytes(shown);
  EXPECT_TRUE(whileWaiting.endsShown) << ShownBytes(shown);
  EXPECT_TRUE(whileWaiting.faults.empty()) << ShownBytes(shown);
  EXPECT_EQ(whileWaiting.lines.front().phase, kReading);
  EXPECT_EQ(ended.exitCode, 0);
  ExpectWellDrawn(ReadTranscript(InShiftJis(ended.err)), "");
}

// Without the setting the line waits a second: a quick run shows nothing of it.
TEST_F(ProgressOnTerminal, NotShownInAQuickRun) {
  Write("a.txt", "x\r\ny\r\n");
  Write("b.txt", "y\r\n");
  const ProgramRun run = RunOnTerminal({"a.txt", "b.txt"}, false, {});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ShownBytes(run.err), "");
}

// However often the threads report, the line is drawn ten times a second at most, and besides
// as each of the three phases begins and ends.
TEST_F(ProgressOnTerminal, DrawnTenTimesASecondAtMost) {
  Write("a.txt", InputLines(11, 4000000));
  Write("b.txt", InputLines(12, 4000000));
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun run = RunOnTerminal({"a.txt", "b.txt"}, false);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.exitCode, 0);
  const Transcript transcript = ReadTranscript(InShiftJis(run.err));
  ExpectWellDrawn(transcript, "");
  const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 100;
  EXPECT_LE(transcript.lines.size(), static_cast<std::size_t>(tenths) + 2 + 6);
}

// Each phase counts what it has done of what it will do: the phases come one after the other,
// the shares of each never fall, and each ends at 100%, with lines that both inputs share or
// none, in memory or through runs (LINEMATE_MEMORY), with one thread or several.
struct PhasesCase {
  const char* name;
  const char* secondHead;  // "row" shares lines with the first input, "col" none
  const char* memory;      // LINEMATE_MEMORY; none: both inputs in memory
  const char* threads;
  std::vector<std::size_t> phases;
};

const std::vector<std::size_t> kWhole = {kReading, kSorting, kMerging};
const std::vector<std::size_t> kInRuns = {kWritingRuns, kMerging};

const PhasesCase kPhasesCases[] = {
    {"SharedWhole1", "row", nullptr, "1", kWhole},
    {"SharedWhole8", "row", nullptr, "8", kWhole},
    {"DisjointWhole1", "col", nullptr, "1", kWhole},
    {"DisjointWhole8", "col", nullptr, "8", kWhole},
    {"SharedInRuns1", "row", "256K", "1", kInRuns},
    {"SharedInRuns8", "row", "256K", "8", kInRuns},
    {"DisjointInRuns1", "col", "256K", "1", kInRuns},
    {"DisjointInRuns8", "col", "256K", "8", kInRuns},
};

class ProgressPhases : public ProgressOnTerminal,
                       public ::testing::WithParamInterface<PhasesCase> {};

TEST_P(ProgressPhases, RiseToTheirEndOneAfterTheOther) {
  const PhasesCase& c = GetParam();
  const std::string first = InputLines(13, 150000);
  const std::string second = InputLines(14, 120000, c.secondHead);
  Write("a.txt", first);
  Write("b.txt", second);
  const FolderContent expected = ModelFolder("a.txt", first, "b.txt", second);
  Environment settings = kShowAtOnce;
  settings["LINEMATE_THREADS"] = c.threads;
  if (c.memory != nullptr) settings["LINEMATE_MEMORY"] = c.memory;
  const ProgramRun run = RunOnTerminal({"a.txt", "b.txt"}, false, settings);
  EXPECT_EQ(run.exitCode, 0);
  ExpectSameBytes(run.out, Summary("a.txt", "b.txt", expected), "standard output");
  const Transcript transcript = ReadTranscript(InShiftJis(run.err));
  ExpectWellDrawn(transcript, "");
  ExpectFolder(expected);
  // A phase that came back would show twice here.
  std::vector<std::size_t> phases;
  std::string shares;
  for (std::size_t i = 0; i < transcript.lines.size(); ++i) {
    const DrawnLine& line = transcript.lines[i];
    const bool begins = i == 0 || transcript.lines[i - 1].phase != line.phase;
    const bool ends =
        i + 1 == transcript.lines.size() || transcript.lines[i + 1].phase != line.phase;
    if (begins) phases.push_back(line.phase);
    if (!begins && line.percent < transcript.lines[i - 1].percent)
      ADD_FAILURE() << "the share fell to \"" << ShownBytes(line.text) << "\"";
    if (ends && line.percent != 100)
      ADD_FAILURE() << "the phase ended at \"" << ShownBytes(line.text) << "\"";
  }
  EXPECT_EQ(phases, c.phases);
}

INSTANTIATE_TEST_SUITE_P(Runs, ProgressPhases, ::testing::ValuesIn(kPhasesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The row of a terminal that the UTF-8 text ends on, as far as the line ends and carriage
// returns leave it; a double-width character (the three-byte ones here) takes two cells.
std::string LastRow(const std::string& text) {
  std::vector<std::string> cells;
  std::size_t column = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t width = size == 3 ? 2 : 1;
    if (text[at] == '\n') {
      cells.clear();
      column = 0;
    } else if (text[at] == '\r') {
      column = 0;
    } else {
      if (cells.size() < column + width) cells.resize(column + width, " ");
      cells[column] = text.substr(at, size);
      if (width == 2) cells[column + 1] = "";
      column += width;
    }
    at += size;
  }
  std::string row;
  for (const std::string& cell : cells) row += cell;
  return row;
}

// The most columns that the UTF-8 text writes from the start of a row on: from this many on, the
// terminal would have wrapped.
std::size_t WidestRow(const std::string& text) {
  std::size_t widest = 0;
  std::size_t column = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    column = text[at] == '\r' || text[at] == '\n' ? 0 : column + (size == 3 ? 2 : 1);
    widest = std::max(widest, column);
    at += size;
  }
  return widest;
}

// Ctrl-C, SIGTERM and SIGHUP end the run as they would, and the line is gone before it ends; on
// a narrow terminal as well, where neither the line nor its blanking ever wraps.
struct InterruptCase {
  int signal;
  unsigned short columns;  // 0: a terminal that tells none
};

class ProgressInterrupted : public ProgressOnTerminal,
                            public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(ProgressInterrupted, LeavesNoLineOnTheTerminal) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer holds a signal back until the thread that took it makes a call "
                  "that it intercepts, and loses it where that thread ends first: the run may then "
                  "complete (seen once in CI, SIGHUP, exit code 0)";
#endif
  Write("a.txt", InputLines(15, 1000000));
  Write("b.txt", InputLines(16, 1000000));
  const InterruptCase& c = GetParam();
  TerminalRun run(folder, {"a.txt", "b.txt"}, kShowAtOnce, false, c.columns);
  std::future<ProgramRun> finished =
      std::async(std::launch::async, [&run] { return run.Finish(); });
  // Signalled as soon as the line is shown: long before the comparison is done.
  for (int i = 0; i < 10000 && run.ShownSoFar().find('\r') == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  run.Signal(c.signal);
  const ProgramRun ended = finished.get();
  EXPECT_EQ(run.EndingSignal(), c.signal) << "exit code " << ended.exitCode;
  EXPECT_NE(ended.err.find('\r'), std::string::npos) << "no progress line";
  // The draws and the interrupt's blanking alike, which covers an echo of ^C as well.
  EXPECT_LT(WidestRow(ended.err), c.columns == 0 ? 80u : c.columns) << ShownBytes(ended.err);
  const std::string row = LastRow(ended.err);
  EXPECT_EQ(row.find_first_not_of(' '), std::string::npos)
      << "left on the terminal: \"" << ShownBytes(row) << "\"";
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgressInterrupted,
                         ::testing::Values(InterruptCase{SIGINT, 0}, InterruptCase{SIGTERM, 0},
                                           InterruptCase{SIGHUP, 0}, InterruptCase{SIGINT, 40},
                                           InterruptCase{SIGINT, 20}),
                         [](const auto& info) {
                           const int signal = info.param.signal;
                           return std::string(signal == SIGINT    ? "Interrupt"
                                              : signal == SIGTERM ? "Termination"
                                                                  : "HangUp") +
                                  WidthName(info.param.columns);
                         });

}  // namespace
#endif
