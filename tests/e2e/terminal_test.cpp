// On a Linux terminal the program's Japanese texts, the system's among them, are shown in the
// terminal's encoding: UTF-8, also where the locale is plain ASCII or missing, and Shift_JIS as it
// is where the locale is Shift_JIS. In a pipe or a file every text is Shift_JIS but the answers to
// --help and --version, which follow the locale there too. Names pass unchanged either way.
#include <string>

#include "support/banner_text.h"
#include "support/expected_texts.h"
#include "support/program_test.h"

#ifndef _WIN32
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "support/terminal_reading.h"

namespace {

// Runs the program in folder on a fresh pseudo-terminal in raw mode (no line-end translation) and
// returns everything it wrote there.
std::string RunOnTerminal(const std::string& folder, const std::vector<std::string>& arguments,
                          const char* locale) {
  termios raw{};
  cfmakeraw(&raw);
  int master = -1;
  int terminal = -1;
  if (openpty(&master, &terminal, nullptr, &raw, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(master);
    if (login_tty(terminal) != 0) _exit(125);
    if (chdir(folder.c_str()) != 0) _exit(126);
    unsetenv("LANG");
    unsetenv("LC_ALL");
    if (locale != nullptr) setenv("LC_ALL", locale, 1);
    const std::string program = ProgramPath();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  std::string shown;
  ReadTerminalUntilExit(master, child, [&shown](std::string_view piece) { shown += piece; });
  close(terminal);
  close(master);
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

// The size figures of the summary are grouped by the locale's own thousands separator, in the
// terminal's encoding: a narrow no-break space under fr_FR.UTF-8, which a file gets as a space.
TEST_F(TerminalOutput, SizesAreGroupedByTheLocalesOwnSeparator) {
  static const struct {
    const char* locale;
    std::string field;
  } kCases[] = {
      {"fr_FR.UTF-8",
       "    1\xE2\x80\xAF"
       "234\xE2\x80\xAF"
       "567"},
      {"ja_JP.UTF-8", "    1,234,567"},
      {"ja_JP.SJIS", "    1,234,567"},
      {"C", "      1234567"},
  };
  Write("mid.txt", std::string(1234565, 'm') + "\r\n");
  Write("b.txt", "y\r\n");
  for (const auto& c : kCases) {
    const std::string shown = RunOnTerminal(folder, {"mid.txt", "b.txt"}, c.locale);
    // The second line, after its time stamp and the space that follows it.
    const std::size_t line = shown.find("\r\n") + 2 + 17;
    EXPECT_EQ(ShownBytes(shown.substr(line, shown.find("\r\n", line) - line)),
              ShownBytes(c.field + " (input=1)"))
        << c.locale;
  }
}

// The bytes converted from one encoding into another; the test fails where they cannot be.
std::string Converted(const std::string& bytes, const char* from, const char* to) {
  const iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no conversion from " << from << " to " << to;
    return bytes;
  }
  std::string converted(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* out = converted.data();
  std::size_t outLeft = converted.size();
  const bool whole = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  EXPECT_TRUE(whole) << "not valid " << from << ": " << ShownBytes(bytes);
  converted.resize(converted.size() - outLeft);
  return converted;
}

struct LocaleCase {
  const char* name;
  const char* locale;     // LC_ALL; nullptr for neither LC_ALL nor LANG set
  bool terminalGetsUtf8;  // otherwise the Shift_JIS bytes
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

const LocaleCase kLocales[] = {
    {"C", "C", true},
    {"Posix", "POSIX", true},
    {"CUtf8", "C.UTF-8", true},
    {"JapaneseUtf8", "ja_JP.UTF-8", true},
    {"JapaneseShiftJis", "ja_JP.SJIS", false},
    {"Unset", nullptr, true},
    {"NotInstalled", "de_DE.UTF-8", true},
};

// The system's text for an error as a run in that locale must show it in a file: Shift_JIS,
// converted from the locale's codeset; English where the locale has no texts of its own.
std::string SystemTextInShiftJis(const char* locale, int number) {
  locale_t messages = newlocale(LC_ALL_MASK, locale == nullptr ? "C" : locale, locale_t{});
  if (messages == locale_t{}) messages = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string text = strerror_l(number, messages);
  const std::string codeset = nl_langinfo_l(CODESET, messages);
  freelocale(messages);
  return codeset == "UTF-8" ? Converted(text, "UTF-8", "CP932") : text;
}

class LocaleOutput : public ProgramTest, public ::testing::WithParamInterface<LocaleCase> {
 protected:
  // The Shift_JIS bytes as the terminal of this locale must show them.
  std::string OnTerminal(const std::string& shiftJis) const {
    return GetParam().terminalGetsUtf8 ? Converted(shiftJis, "CP932", "UTF-8") : shiftJis;
  }
  ProgramRun RunInFiles(const std::vector<std::string>& arguments) {
    Environment environment = {{"LANG", ""}, {"LC_ALL", ""}};
    if (GetParam().locale != nullptr) environment["LC_ALL"] = GetParam().locale;
    return Run(arguments, environment);
  }
};

TEST_P(LocaleOutput, ArgumentMessage) {
  Write("a.txt", "x\r\n");
  EXPECT_EQ(ShownBytes(RunOnTerminal(folder, {"a.txt", "missing.txt"}, GetParam().locale)),
            ShownBytes(OnTerminal(kSecondArgumentMissing + "\r\n")));
  ExpectRun(RunInFiles({"a.txt", "missing.txt"}), 99, kSecondArgumentMissing + "\r\n", "");
}

// The report holds the system's text for the failed open, in the locale's language: one encoding
// on the whole line, the terminal's or Shift_JIS.
TEST_P(LocaleOutput, FailureReportWithTheSystemsText) {
  Write("a.txt", "x\r\n");
  Write("b.txt", "y\r\n");
  const std::string report = "InputOpenError" + kAtModule + ProgramFileName() + kAtPosition +
                             "00000020" + kOccurred + "\r\n" + kOpenHead + PathOf("a.tx?") +
                             kOpenMiddle + SystemTextInShiftJis(GetParam().locale, ENOENT) +
                             kOpenTail + ".\r\n\r\n";
  EXPECT_EQ(ShownBytes(RunOnTerminal(folder, {"a.tx?", "b.txt"}, GetParam().locale)),
            ShownBytes(OnTerminal(report)));
  ExpectRun(RunInFiles({"a.tx?", "b.txt"}), 1, "", report);
}

// The answers to --help and --version follow the locale in every stream, while the banners of the
// program's own switches stay Shift_JIS in a pipe.
TEST_P(LocaleOutput, CustomaryWordsAnswerInTheLocalesEncodingEverywhere) {
  const std::string help = GetParam().terminalGetsUtf8
                               ? CustomaryHelpText("linemate")
                               : Converted(CustomaryHelpText("linemate"), "UTF-8", "CP932");
  for (const char* word : {"--help", "-h"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(ShownBytes(RunOnTerminal(folder, {word}, GetParam().locale)), ShownBytes(help));
    ExpectRun(RunInFiles({word}), 0, help, "");
  }
  for (const char* word : {"--version", "-V"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(RunOnTerminal(folder, {word}, GetParam().locale), kVersionAnswer);
    ExpectRun(RunInFiles({word}), 0, kVersionAnswer, "");
  }
  ExpectRun(RunInFiles({"/??"}), 0, ProgramBanner(BannerVariant::kLong), "");
  ExpectFolder({});
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleOutput, ::testing::ValuesIn(kLocales),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
#endif
