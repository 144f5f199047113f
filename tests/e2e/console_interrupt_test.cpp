// Ctrl-C and Ctrl-Break in the Windows console: the run ends with STATUS_CONTROL_C_EXIT, never
// with 0, and leaves no temporary file. On Windows the program runs in a process group of its
// own and gets Ctrl-Break there alone, so that nothing else on the console (ctest, other tests)
// is touched. Wine sends no Ctrl-Break and no event to another group: there the program shares
// the test's group and console, a pseudo-terminal of the test's own, and gets Ctrl-C, which the
// test lets pass. It needs a console: ctest runs this suite under Wine inside a pseudo-terminal
// (script), where Wine makes one; without one the tests skip. The POSIX signals have their tests
// beside the progress line's.
#include "support/program_test.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>

namespace {

// STATUS_CONTROL_C_EXIT, what cmd shows as ^C.
constexpr DWORD kControlCExit = 0xC000013A;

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

struct Child {
  HANDLE process = nullptr;
  DWORD id = 0;
};

class ConsoleInterrupt : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
        !GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) && GetConsoleWindow() == nullptr) {
      // The run inside a pseudo-terminal must have one.
      if (std::getenv("LINEMATE_CONSOLE_EXPECTED") != nullptr) FAIL() << "no console";
      GTEST_SKIP() << "no console to send the event on";
    }
  }

  // Starts the program in a process group of its own, its output into files, its temporary
  // files in the folder's tmp, and memory so small that every input goes through runs on disk.
  Child Start(const std::string& temporary) {
    SetEnvironmentVariableA("LINEMATE_MEMORY", "4K");
    SetEnvironmentVariableA("TMP", temporary.c_str());
    SetEnvironmentVariableA("TEMP", temporary.c_str());
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE output = CreateFileA(PathOf("out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::string line(1, '"');
    line += ProgramPath();
    line += "\" a.txt b.txt";
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        UnderWine() ? 0 : CREATE_NEW_PROCESS_GROUP, nullptr,
                                        folder.c_str(), &startup, &process);
    CloseHandle(output);
    SetEnvironmentVariableA("LINEMATE_MEMORY", nullptr);
    if (!started) {
      ADD_FAILURE() << "cannot start the program: " << GetLastError();
      return {};
    }
    CloseHandle(process.hThread);
    return {process.hProcess, process.dwProcessId};
  }
};

// The first temporary file shows that the run is under way, long before it could end.
bool AwaitTemporaryFile(const std::string& temporary, HANDLE process) {
  for (int i = 0; i < 20000; ++i) {
    if (!ListFolder(temporary).empty()) return true;
    if (WaitForSingleObject(process, 1) == WAIT_OBJECT_0) return false;
  }
  return false;
}

TEST_F(ConsoleInterrupt, EndsWithTheControlCCodeAndNoTemporaryFile) {
  Write("a.txt", Lines(400000));
  Write("b.txt", Lines(300000));
  const std::string temporary = PathOf("tmp");
  MakeFolder("tmp");
  const Child child = Start(temporary);
  ASSERT_NE(child.process, nullptr);
  const bool running = AwaitTemporaryFile(temporary, child.process);
  if (running && UnderWine()) {
    SetConsoleCtrlHandler(LetPass, TRUE);
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
  } else if (running) {
    // A new group ignores Ctrl-C; Ctrl-Break reaches it.
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.id)) << GetLastError();
  }
  const DWORD waited = WaitForSingleObject(child.process, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(child.process, 1);
  DWORD code = 0;
  GetExitCodeProcess(child.process, &code);
  CloseHandle(child.process);
  ASSERT_TRUE(running) << "the run ended before its first run file, exit code " << code;
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_EQ(code, kControlCExit) << std::hex << code;
  EXPECT_EQ(ListFolder(temporary), std::vector<std::string>{});
}

}  // namespace
#endif
