// On a Linux terminal of a UTF-8 locale the program's own Japanese texts are shown in UTF-8; in a
// pipe or a file they stay Shift_JIS. Names pass unchanged either way.
#include <string>

#include "support/expected_texts.h"
#include "support/program_test.h"

#ifndef _WIN32
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Runs the program in folder on a fresh pseudo-terminal in raw mode (no line-end translation) and
// returns everything it wrote there.
std::string RunOnTerminal(const std::string& folder, const std::vector<std::string>& arguments,
                          const char* locale) {
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    termios settings;
    tcgetattr(STDIN_FILENO, &settings);
    cfmakeraw(&settings);
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("LC_ALL", locale, 1);
    const std::string program = ProgramPath();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  std::string shown;
  char piece[4096];
  ssize_t got = 0;
  // The terminal reports EIO once the program has exited and closed its side.
  while ((got = read(terminal, piece, sizeof piece)) > 0)
    shown.append(piece, static_cast<std::size_t>(got));
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  return shown;
}

using TerminalOutput = ProgramTest;

// はゼロ件 in UTF-8.
const std::string kZeroLinesUtf8 = "\xE3\x81\xAF\xE3\x82\xBC\xE3\x83\xAD\xE4\xBB\xB6";
// 第２パラメータ指定のファイルが見つかりません。 in UTF-8.
const std::string kSecondArgumentMissingUtf8 =
    "\xE7\xAC\xAC\xEF\xBC\x92\xE3\x83\x91\xE3\x83\xA9\xE3\x83\xA1\xE3\x83\xBC\xE3\x82\xBF\xE6\x8C"
    "\x87\xE5\xAE\x9A\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x81\x8C\xE8"
    "\xA6\x8B\xE3\x81\xA4\xE3\x81\x8B\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x80\x82";

TEST_F(TerminalOutput, FixedTextsAreUtf8OnAUtf8TerminalAndShiftJisInAPipe) {
  Write("a.txt", "x\r\n");
  EXPECT_EQ(ShownBytes(RunOnTerminal(folder, {"a.txt", "missing.txt"}, "ja_JP.UTF-8")),
            ShownBytes(kSecondArgumentMissingUtf8 + "\r\n"));
  ExpectRun(Run({"a.txt", "missing.txt"}, {{"LC_ALL", "ja_JP.UTF-8"}}), 99,
            kSecondArgumentMissing + "\r\n", "");
}

TEST_F(TerminalOutput, NamesPassUnchangedBesideConvertedTexts) {
  const std::string name = "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.txt";  // データ.txt in UTF-8
  Write(name, "");
  Write("b.txt", "y\r\n");
  const std::string shown = RunOnTerminal(folder, {name, "b.txt"}, "ja_JP.UTF-8");
  const std::string expectedHead = "\"" + name + "\"" + kZeroLinesUtf8 + "\r\n";
  EXPECT_EQ(ShownBytes(shown.substr(0, expectedHead.size())), ShownBytes(expectedHead));
}

TEST_F(TerminalOutput, OtherLocalesGetTheShiftJisBytes) {
  Write("a.txt", "x\r\n");
  for (const char* locale : {"C", "ja_JP.SJIS"}) {
    EXPECT_EQ(ShownBytes(RunOnTerminal(folder, {"a.txt", "missing.txt"}, locale)),
              ShownBytes(kSecondArgumentMissing + "\r\n"))
        << locale;
  }
}

}  // namespace
#endif
