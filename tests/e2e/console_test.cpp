// The Windows console: the progress line on a console narrower than the line never wraps and
// leaves nothing on the screen, after the run as after Ctrl-C or Ctrl-Break; an interrupted run
// ends with STATUS_CONTROL_C_EXIT, never with 0, and leaves no temporary file. On Windows the
// program runs in a process group of its own and gets Ctrl-Break there alone, so that nothing
// else on the console (ctest, other tests) is touched. Wine sends no Ctrl-Break and no event to
// another group: there the program shares the test's group and console, a pseudo-terminal of the
// test's own, and gets Ctrl-C, which the test lets pass. The tests need a console: ctest runs them
// under Wine inside a pseudo-terminal (script), where Wine makes one; without one they skip. The
// POSIX terminal and signals have their tests beside the progress line's.
#include "support/program_test.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>

namespace {

// STATUS_CONTROL_C_EXIT, what cmd shows as ^C.
constexpr DWORD kControlCExit = 0xC000013A;
constexpr SHORT kRows = 50;

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "2024-06-11 entry " + std::to_string(std::int64_t{i} * 7919 % count) + "\r\n";
  return text;
}

bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

BOOL WINAPI LetPass(DWORD) { return TRUE; }

struct ConsoleCase {
  const char* name;
  SHORT columns;
  bool interrupted;  // by Ctrl-C or Ctrl-Break, as soon as the line and a run file are there
};

void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

class ConsoleRun : public ProgramTest, public ::testing::WithParamInterface<ConsoleCase> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    // A screen buffer of the test's own, beside the one that shows the test's output.
    console_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherited, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (console_ == INVALID_HANDLE_VALUE) {
      // The run inside a pseudo-terminal must have one.
      if (std::getenv("LINEMATE_CONSOLE_EXPECTED") != nullptr) FAIL() << "no console";
      GTEST_SKIP() << "no console to run on";
    }
    // A window no wider than the buffer, then the buffer, empty, with the cursor at its start.
    const SHORT columns = GetParam().columns;
    const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), 9};
    ASSERT_TRUE(SetConsoleWindowInfo(console_, TRUE, &window)) << GetLastError();
    ASSERT_TRUE(SetConsoleScreenBufferSize(console_, COORD{columns, kRows})) << GetLastError();
    DWORD filled = 0;
    FillConsoleOutputCharacterA(console_, ' ', static_cast<DWORD>(columns * kRows), COORD{0, 0},
                                &filled);
    SetConsoleCursorPosition(console_, COORD{0, 0});
  }

  void TearDown() override {
    if (console_ != INVALID_HANDLE_VALUE) CloseHandle(console_);
    ProgramTest::TearDown();
  }

  // Starts the program on a.txt and b.txt with its standard error on the console, its standard
  // output into a file, the line shown at once, and for an interrupted run memory so small that
  // every input goes through run files in the folder's tmp.
  HANDLE Start(bool interrupted) {
    const std::string temporary = PathOf("tmp");
    // The test's own temporary folder comes back once the program has its environment.
    char folders[2][MAX_PATH + 1] = {};
    const char* const names[2] = {"TMP", "TEMP"};
    for (int i = 0; i < 2; ++i) GetEnvironmentVariableA(names[i], folders[i], MAX_PATH + 1);
    SetEnvironmentVariableA("LINEMATE_PROGRESS_DELAY_MS", "0");
    if (interrupted) {
      SetEnvironmentVariableA("LINEMATE_MEMORY", "4K");
      SetEnvironmentVariableA("TMP", temporary.c_str());
      SetEnvironmentVariableA("TEMP", temporary.c_str());
    }
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE output = CreateFileA(PathOf("out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = console_;
    std::string line(1, '"');
    line += ProgramPath();
    line += "\" a.txt b.txt";
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        UnderWine() ? 0 : CREATE_NEW_PROCESS_GROUP, nullptr,
                                        folder.c_str(), &startup, &process);
    CloseHandle(output);
    SetEnvironmentVariableA("LINEMATE_PROGRESS_DELAY_MS", nullptr);
    SetEnvironmentVariableA("LINEMATE_MEMORY", nullptr);
    for (int i = 0; i < 2; ++i) {
      SetEnvironmentVariableA(names[i], folders[i][0] == '\0' ? nullptr : folders[i]);
    }
    if (!started) {
      ADD_FAILURE() << "cannot start the program: " << GetLastError();
      return nullptr;
    }
    CloseHandle(process.hThread);
    processId_ = process.dwProcessId;
    return process.hProcess;
  }

  void Interrupt() const {
    if (UnderWine()) {
      SetConsoleCtrlHandler(LetPass, TRUE);
      EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    } else {
      // A new group ignores Ctrl-C; Ctrl-Break reaches it.
      EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, processId_)) << GetLastError();
    }
  }

  // The row's characters, in UTF-8 (a cell a character: a console that gives a double-width
  // character two cells gives it twice, or once and a blank).
  std::string Row(SHORT row) const {
    std::wstring cells(static_cast<std::size_t>(GetParam().columns), L' ');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(console_, cells.data(), static_cast<DWORD>(cells.size()),
                                COORD{0, row}, &got);
    std::string text(got * 4, '\0');
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, cells.data(), static_cast<int>(got), text.data(),
                            static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
  }

  // What the screen shows below its first row, where the line stays unless it wraps.
  std::string BelowTheFirstRow() const {
    std::string below;
    for (SHORT row = 1; row < 10; ++row) below += Row(row);
    return below.substr(std::min(below.size(), below.find_first_not_of(' ')));
  }

  HANDLE console_ = INVALID_HANDLE_VALUE;
  DWORD processId_ = 0;
};

TEST_P(ConsoleRun, LeavesNothingOfTheLineOnTheScreen) {
  const ConsoleCase& c = GetParam();
  Write("a.txt", Lines(400000));
  Write("b.txt", Lines(300000));
  MakeFolder("tmp");
  const HANDLE process = Start(c.interrupted);
  ASSERT_NE(process, nullptr);
  // Watched while it runs: the line is drawn on the first row and nothing reaches the next.
  bool shown = false;
  bool interrupted = false;
  std::string wrapped;
  while (WaitForSingleObject(process, 1) == WAIT_TIMEOUT) {
    shown = shown || Row(0).find_first_not_of(' ') != std::string::npos;
    if (wrapped.empty()) wrapped = BelowTheFirstRow();
    if (c.interrupted && shown && !interrupted && !ListFolder(PathOf("tmp")).empty()) {
      Interrupt();
      interrupted = true;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  EXPECT_TRUE(shown) << "no progress line";
  EXPECT_EQ(ShownBytes(wrapped), "");
  EXPECT_EQ(Row(0).find_first_not_of(' '), std::string::npos)
      << "left on the screen: " << ShownBytes(Row(0));
  EXPECT_EQ(ShownBytes(BelowTheFirstRow()), "");
  CONSOLE_SCREEN_BUFFER_INFO screen;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console_, &screen));
  EXPECT_EQ(screen.dwCursorPosition.Y, 0);
  if (c.interrupted) {
    ASSERT_TRUE(interrupted) << "the run ended before its first run file, exit code " << code;
    EXPECT_EQ(code, kControlCExit) << std::hex << code;
    EXPECT_EQ(ListFolder(PathOf("tmp")), std::vector<std::string>{});
  } else {
    EXPECT_EQ(code, 0u);
  }
}

const ConsoleCase kConsoleCases[] = {
    {"Completed40Columns", 40, false},
    {"Completed20Columns", 20, false},
    {"Interrupted40Columns", 40, true},
    {"Interrupted80Columns", 80, true},
};

INSTANTIATE_TEST_SUITE_P(Consoles, ConsoleRun, ::testing::ValuesIn(kConsoleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
#endif
