// The user guide that the long banner names, doc/linemate10.txt: a Shift_JIS text for the Windows
// command prompt that explains every message the program can print. The Linux install has it with
// a section on what differs there (packaging/guide-linux.txt), a UTF-8 copy of that, and the
// manual pages, which must hold the same messages. The README, the manual pages and the guide name
// the same settings, those the program reads; the commands of the READMEs and of the developers'
// document hold on a fresh clone.
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/texts.h"
#include "support/shown_bytes.h"

namespace {

std::string ReadFile(std::string path) {
#ifdef _WIN32
  // Under Wine the build hands over a Unix path; Wine shows the Unix root as drive Z:.
  if (path.starts_with('/')) path.insert(0, "Z:");
#endif
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string ReadSource(std::string_view path) {
  return ReadFile(std::string(LINEMATE_SOURCE_DIR) + "/" + std::string(path));
}

std::string ReadGuide() { return ReadSource("doc/linemate10.txt"); }

// Code page 932 to UTF-8 by the system's own tables (Wine's on Windows, the C library's on
// Linux), so that the two builds check the Linux documents against two converters.
std::string Utf8Of(std::string_view cp932) {
#ifdef _WIN32
  const int wideSize = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, cp932.data(),
                                           static_cast<int>(cp932.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, cp932.data(), static_cast<int>(cp932.size()),
                      wide.data(), wideSize);
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, utf8.data(), size, nullptr, nullptr);
  return utf8;
#else
  const iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in(cp932), utf8(cp932.size() * 3, '\0');
  char* from = in.data();
  char* to = utf8.data();
  std::size_t fromLeft = in.size(), toLeft = utf8.size();
  const std::size_t result = iconv(converter, &from, &fromLeft, &to, &toLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) return "";
  utf8.resize(utf8.size() - toLeft);
  return utf8;
#endif
}

// Where the text stops being well-formed UTF-8 (shortest forms, no surrogates), or npos.
std::size_t FirstUtf8Fault(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80                    ? 1
                               : byte >= 0xC2 && byte <= 0xDF ? 2
                               : byte >= 0xE0 && byte <= 0xEF ? 3
                               : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size()) return i;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return i;
    }
    const auto second = static_cast<unsigned char>(length > 1 ? text[i + 1] : 0);
    if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second >= 0xA0) ||
        (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second >= 0x90)) {
      return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Where the text stops being code page 932 with CR LF line ends, or npos. Besides broken pairs
// and lone CR or LF bytes it refuses the single bytes that code page 932 leaves unassigned
// (80, A0, FD to FF) and control bytes other than TAB.
std::size_t FirstFault(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(byte)) {
      if (i + 1 == text.size() || !IsTrailByte(static_cast<unsigned char>(text[i + 1]))) return i;
      ++i;
    } else if (byte == '\r') {
      if (i + 1 == text.size() || text[i + 1] != '\n') return i;
      ++i;
    } else if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD || (byte < 0x20 && byte != '\t') ||
               byte == 0x7F) {
      return i;
    }
  }
  return std::string_view::npos;
}

TEST(UserGuide, IsShiftJisWithCrLfAtTheEndOfEveryLine) {
  const std::string text = ReadGuide();
  ASSERT_FALSE(text.empty()) << "cannot read doc/linemate10.txt";
  const std::size_t fault = FirstFault(text);
  if (fault != std::string::npos) {
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                     text.begin(), text.begin() + static_cast<long>(fault), '\n'));
    ADD_FAILURE() << "not Shift_JIS with CR LF at byte " << fault << " (line " << line
                  << "): " << ShownBytes(text.substr(fault, 4));
  }
  EXPECT_TRUE(text.ends_with("\r\n")) << "the last line has no CR LF";
}

struct Message {
  const char* name;
  std::string_view text;
};

// Every text of the program that a message can show, each as the documents must quote it.
const Message kMessages[] = {
    {"first argument missing", kFirstArgumentMissingText},
    {"second argument missing", kSecondArgumentMissingText},
    {"same file", kSameFileText},
    {"result name names an input", kResultNamesInputText},
    {"input without lines", kZeroLinesText},
    {"file not found", kFileNotFoundText},
    {"path not found", kPathNotFoundText},
    {"too many open files", kTooManyOpenFilesText},
    {"access denied", kAccessDeniedText},
    {"other I/O error", kIoErrorText},
    {"memory exhausted", kOutOfMemoryText},
    {"time stamp", kTimeStampText},
    {"input changed while read", kInputChangedText},
    {"progress: reading", kProgressReadingText},
    {"progress: sorting", kProgressSortingText},
    {"progress: writing runs", kProgressWritingRunsText},
    {"progress: merging", kProgressMergingText},
    {"open failure, before the path", kOpenFailureHead},
    {"open failure, after the path", kOpenFailureMiddle},
    {"open failure, after the reason", kOpenFailureTail},
    {"report, before the module", kReportAtModuleText},
    {"report, before the position", kReportPositionText},
    {"report, after the position", kReportOccurredText},
};
TEST(UserGuide, HoldsEveryMessageOfTheProgram) {
  const std::string text = ReadGuide();
  for (const auto& message : kMessages) {
    EXPECT_NE(text.find(message.text), std::string::npos)
        << message.name << ": " << ShownBytes(message.text);
  }
}

// The program's text table, src/base/texts.h, as its source spells it: each constant's name and
// the bytes of its literals, so that a text added there needs a row in doc/messages.md as well.
struct TableText {
  std::string name;
  std::string bytes;
};

std::vector<TableText> ProgramTexts() {
  const std::string source = ReadSource("src/base/texts.h");
  const std::string_view head = "inline constexpr std::string_view ";
  std::vector<TableText> texts;
  for (std::size_t at = source.find(head); at != std::string::npos; at = source.find(head, at)) {
    at += head.size();
    TableText& text = texts.emplace_back();
    text.name = source.substr(at, source.find(' ', at) - at);
    // The literals up to the semicolon, with their escapes: \xNN, \" and \\.
    for (bool inside = false; at < source.size() && (inside || source[at] != ';'); ++at) {
      if (source[at] == '"') {
        inside = !inside;
      } else if (inside && source[at] == '\\') {
        ++at;
        if (source[at] == 'x') {
          text.bytes += static_cast<char>(std::stoi(source.substr(at + 1, 2), nullptr, 16));
          at += 2;
        } else {
          text.bytes += source[at];
        }
      } else if (inside) {
        text.bytes += source[at];
      }
    }
  }
  return texts;
}

// What the table of messages shows as printed: the first cell of each row of doc/messages.md.
std::vector<std::string> PrintedColumn() {
  std::vector<std::string> cells;
  std::istringstream lines(ReadSource("doc/messages.md"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("| `")) continue;
    std::string cell = line.substr(2, line.find(" | ", 2) - 2);
    std::erase(cell, '`');
    cells.push_back(cell);
  }
  return cells;
}

// The banners' lines are left out, the Linux help's among them: the banner tells what it is
// itself.
bool IsBannerText(const TableText& text) {
  return text.name.starts_with("kBanner") || text.name.starts_with("kHelp");
}

TEST(MessageTable, HasARowForEveryTextOfTheProgram) {
  const std::vector<TableText> texts = ProgramTexts();
  // The scan reads the literals as the compiler does, escaped quotes and split literals included.
  for (const auto& [name, compiled] :
       {std::pair{"kIoErrorText", kIoErrorText}, std::pair{"kOpenFailureHead", kOpenFailureHead},
        std::pair{"kBannerDuplicateBody", kBannerDuplicateBody}}) {
    const auto found = std::find_if(texts.begin(), texts.end(),
                                    [&](const TableText& t) { return t.name == name; });
    ASSERT_NE(found, texts.end()) << name << " not among the " << texts.size() << " texts found";
    EXPECT_EQ(found->bytes, compiled) << name;
  }
  const std::vector<std::string> printed = PrintedColumn();
  ASSERT_GE(printed.size(), texts.size() / 2) << "doc/messages.md holds " << printed.size();
  for (const TableText& text : texts) {
    if (IsBannerText(text)) continue;
    const std::string utf8 = Utf8Of(text.bytes);
    ASSERT_FALSE(utf8.empty()) << text.name << " does not convert";
    EXPECT_TRUE(
        std::any_of(printed.begin(), printed.end(),
                    [&](const std::string& cell) { return cell.find(utf8) != std::string::npos; }))
        << text.name << " has no row in doc/messages.md: " << utf8;
  }
}

TEST(MessageTable, IsNamedByTheReadmeAndTheManualPages) {
  EXPECT_NE(ReadSource("README.md").find("(doc/messages.md)"), std::string::npos);
  for (const char* page : {"doc/linemate.1", "man/ja/man1/linemate.1"}) {
    EXPECT_NE(ReadSource(page).find("@LINEMATE_DOCDIR@/doc/messages.md"), std::string::npos)
        << page;
  }
}

#ifdef LINEMATE_WINDOWS_README
// The README.txt of the zip and the installer carries the table, in code page 932 with CR LF.
TEST(MessageTable, IsInTheWindowsReadme) {
  const std::string readme = ReadFile(LINEMATE_WINDOWS_README);
  ASSERT_FALSE(readme.empty()) << "cannot read " << LINEMATE_WINDOWS_README;
  EXPECT_EQ(FirstFault(readme), std::string::npos) << "README.txt is not Shift_JIS with CR LF";
  for (const TableText& text : ProgramTexts()) {
    if (IsBannerText(text)) continue;
    EXPECT_NE(readme.find(text.bytes), std::string::npos) << text.name << " is not in README.txt";
  }
}
#endif

// The Linux documents: the copies of the guide made at build time (native builds only) and the
// two manual pages as the source holds them.
#if defined(LINEMATE_UTF8_GUIDE) && defined(LINEMATE_LINUX_GUIDE)
std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(LinuxGuide, IsTheGuideWithTheLinuxSectionInCodePage932AndInUtf8) {
  const std::string section = ReadSource("packaging/guide-linux.txt");
  ASSERT_FALSE(section.empty()) << "cannot read packaging/guide-linux.txt";
  EXPECT_EQ(FirstUtf8Fault(section), std::string::npos) << "the section is not UTF-8";
  EXPECT_EQ(section.find('\r'), std::string::npos) << "the section has CR bytes";

  const std::string guide = ReadGuide();
  const std::string linux = ReadFile(LINEMATE_LINUX_GUIDE);
  ASSERT_TRUE(linux.starts_with(guide)) << "the Linux guide does not begin with the guide";
  EXPECT_EQ(FirstFault(linux), std::string::npos) << "the Linux guide is not Shift_JIS with CR LF";
  EXPECT_TRUE(WithoutCr(Utf8Of(linux.substr(guide.size()))) == section)
      << "the Linux guide does not end with the section";

  const std::string utf8 = ReadFile(LINEMATE_UTF8_GUIDE);
  const std::string expected = WithoutCr(Utf8Of(guide));
  ASSERT_FALSE(expected.empty()) << "the guide does not convert from code page 932";
  EXPECT_TRUE(utf8 == expected + section) << "the UTF-8 guide is not the Linux guide converted";
  // The paths of the guide's examples keep their backslashes, as on the command prompt.
  EXPECT_NE(utf8.find("C:\\work\\a.txt"), std::string::npos);
}
#endif

TEST(ManualPages, AreUtf8AndQuoteEveryMessage) {
  for (const char* page : {"/doc/linemate.1", "/man/ja/man1/linemate.1"}) {
    SCOPED_TRACE(page);
    const std::string text = ReadFile(std::string(LINEMATE_SOURCE_DIR) + page);
    ASSERT_FALSE(text.empty()) << "cannot read the page";
    const std::size_t fault = FirstUtf8Fault(text);
    EXPECT_EQ(fault, std::string::npos) << "not UTF-8 at byte " << fault;
    for (const auto& message : kMessages) {
      const std::string utf8 = Utf8Of(message.text);
      ASSERT_FALSE(utf8.empty()) << message.name << " does not convert";
      EXPECT_NE(text.find(utf8), std::string::npos) << message.name << ": " << utf8;
    }
    // The documentation folder is filled in when the page is installed.
    EXPECT_NE(text.find("@LINEMATE_DOCDIR@/linemate10.utf8.txt"), std::string::npos);
  }
}

// The names that a pattern's first group matches in the text, each once.
std::set<std::string> NamesIn(const std::string& text, const std::regex& pattern) {
  std::set<std::string> names;
  for (std::sregex_iterator match(text.begin(), text.end(), pattern), end; match != end; ++match) {
    names.insert((*match)[1].str());
  }
  return names;
}

// The lines of text from the one that begins with heading up to the next that begins with next.
std::string Section(const std::string& text, std::string_view heading, std::string_view next) {
  const std::size_t start = text.find(std::string(1, '\n').append(heading));
  if (start == std::string::npos) return "";
  const std::size_t end = text.find(std::string(1, '\n').append(next), start + 1 + heading.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::filesystem::path SourceFolder(std::string_view folder) {
  std::string path = std::string(LINEMATE_SOURCE_DIR) + "/" + std::string(folder);
#ifdef _WIN32
  if (path.starts_with('/')) path.insert(0, "Z:");
#endif
  return path;
}

// The files of a source folder whose names end in one of the suffixes, read whole.
std::vector<std::string> SourceFiles(std::string_view folder,
                                     std::initializer_list<std::string_view> suffixes) {
  std::vector<std::string> texts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceFolder(folder))) {
    const std::string name = entry.path().filename().string();
    for (const std::string_view suffix : suffixes) {
      if (entry.is_regular_file() && name.ends_with(suffix)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        texts.push_back(bytes.str());
      }
    }
  }
  return texts;
}

std::string Shown(const std::set<std::string>& names) {
  std::string shown;
  for (const std::string& name : names) shown += " " + name;
  return shown.empty() ? " (none)" : shown;
}

// A variable read by the C library, or through the program's one parser of settings.
const std::regex kReadVariable(R"re((?:getenv|ReadSetting)\("([A-Z_]+)")re");
const std::regex kLinemateVariable(R"((LINEMATE_[A-Z][A-Z_]*[A-Z]|TMPDIR))");

// What the program reads, from the sources themselves: every getenv and setting of src/.
std::set<std::string> ProgramSettings() {
  std::set<std::string> names;
  for (const std::string& text : SourceFiles("src", {".cpp", ".h"})) {
    names.merge(NamesIn(text, kReadVariable));
  }
  return names;
}

TEST(Documents, NameTheSettingsThatTheProgramReads) {
  const std::set<std::string> program = ProgramSettings();
  ASSERT_TRUE(program.contains("LINEMATE_THREADS")) << "the scan of src/ found" << Shown(program);

  // The README's list under Settings, each item a variable; the man pages' ENVIRONMENT; the guide
  // anywhere in its text, as it names each where it tells what it does.
  const std::regex listed(R"(\n- `([A-Z_]+)[=`])");
  const std::regex tagged(R"(\n\.TP\n\.B ([A-Z_]+)\n)");
  const struct {
    const char* document;
    std::set<std::string> names;
  } kDocuments[] = {
      {"README.md", NamesIn(Section(ReadSource("README.md"), "## Settings", "## "), listed)},
      {"doc/linemate.1",
       NamesIn(Section(ReadSource("doc/linemate.1"), ".SH ENVIRONMENT", ".SH "), tagged)},
      {"man/ja/man1/linemate.1",
       NamesIn(Section(ReadSource("man/ja/man1/linemate.1"), ".SH 環境変数", ".SH "), tagged)},
      {"doc/linemate10.txt", NamesIn(ReadGuide(), kLinemateVariable)},
  };
  for (const auto& d : kDocuments) {
    EXPECT_EQ(d.names, program) << d.document << " names" << Shown(d.names)
                                << "\n  the program reads" << Shown(program);
  }
}

// What the tests, the tools and the benchmark read is named in the README or the developers'
// document, or for the benchmark in its own README.
TEST(Documents, NameTheSettingsOfTestsAndBenchmarks) {
  std::set<std::string> readme = NamesIn(ReadSource("README.md"), kLinemateVariable);
  readme.merge(NamesIn(ReadSource("doc/developing.md"), kLinemateVariable));
  std::set<std::string> bench = NamesIn(ReadSource("bench/README.md"), kLinemateVariable);
  bench.insert(readme.begin(), readme.end());
  const std::regex shellRead(R"(\$\{?(LINEMATE_[A-Z][A-Z_]*[A-Z]))");
  std::set<std::string> tests;
  for (const std::string& text : SourceFiles("tests", {".cpp", ".h"})) {
    for (const std::string& name : NamesIn(text, kReadVariable)) {
      if (name.starts_with("LINEMATE_")) tests.insert(name);
    }
  }
  for (const char* folder : {"tests", "tools"}) {
    for (const std::string& text : SourceFiles(folder, {".sh"})) {
      tests.merge(NamesIn(text, shellRead));
    }
  }
  for (const std::string& name : tests) EXPECT_TRUE(readme.contains(name)) << name;
  for (const std::string& text : SourceFiles("bench", {".sh", ".mjs", ".py"})) {
    for (const std::string& name : NamesIn(text, kLinemateVariable)) {
      EXPECT_TRUE(bench.contains(name)) << name << " is in no README";
    }
  }
}

// The commands of a document's sh blocks, one a line, split at && and without comments.
std::vector<std::vector<std::string>> CommandBlocks(const std::string& text) {
  std::vector<std::vector<std::string>> blocks;
  const std::regex block(R"(```sh\n([\s\S]*?)```)");
  for (std::sregex_iterator match(text.begin(), text.end(), block), end; match != end; ++match) {
    std::vector<std::string>& commands = blocks.emplace_back();
    std::istringstream lines((*match)[1].str());
    for (std::string line; std::getline(lines, line);) {
      line = line.substr(0, line.find(" #"));
      for (std::size_t start = 0; start <= line.size();) {
        const std::size_t split = std::min(line.find("&&", start), line.size());
        std::string command = line.substr(start, split - start);
        command.erase(0, command.find_first_not_of(' '));
        command.erase(command.find_last_not_of(' ') + 1);
        if (!command.empty()) commands.push_back(command);
        start = split + 2;
      }
    }
  }
  return blocks;
}

std::vector<std::string> Words(const std::string& command) {
  std::istringstream stream(command);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  // Variables set for the one command.
  while (!words.empty() && words.front().find('=') != std::string::npos) words.erase(words.begin());
  return words;
}

std::string AfterWord(const std::vector<std::string>& words, std::string_view word) {
  const auto found = std::find(words.begin(), words.end(), word);
  return found == words.end() || found + 1 == words.end() ? "" : *(found + 1);
}

// The preset names of one kind in CMakePresets.json (a preset named P builds in build/P).
std::set<std::string> PresetNames(const std::string& presets, std::string_view kind) {
  const std::size_t start = presets.find(std::string(1, '"').append(kind).append(1, '"'));
  const std::size_t end = presets.find(']', start);
  return NamesIn(presets.substr(start, end - start), std::regex(R"re("name": "([a-z]+)")re"));
}

const std::regex kPackageName(R"((linemate[-_][0-9][-_.a-z0-9]*\.(deb|zip|msi)))");

// What a fresh clone has: a build only after its configure step in the same block, scripts that
// exist and may be run, presets that exist, and packages named as the build names them.
TEST(Documents, CommandsHoldOnAFreshClone) {
  const std::string presets = ReadSource("CMakePresets.json");
  const std::set<std::string> configure = PresetNames(presets, "configurePresets");
  const std::set<std::string> build = PresetNames(presets, "buildPresets");
  const std::set<std::string> test = PresetNames(presets, "testPresets");
  ASSERT_TRUE(configure.contains("release")) << "CMakePresets.json reads" << Shown(configure);
  std::smatch version;
  const std::string cmake = ReadSource("CMakeLists.txt");
  ASSERT_TRUE(
      std::regex_search(cmake, version, std::regex(R"(project\(linemate VERSION ([0-9.]+))")));
  const std::set<std::string> packages = {"linemate_" + version[1].str() + "_amd64.deb",
                                          "linemate-" + version[1].str() + "-windows-x64.zip",
                                          "linemate-" + version[1].str() + "-x64.msi"};
  for (const char* document : {"README.md", "doc/developing.md", "bench/README.md"}) {
    const std::string text = ReadSource(document);
    for (const std::string& named : NamesIn(text, kPackageName)) {
      EXPECT_TRUE(packages.contains(named)) << document << ": " << named;
    }
    for (const auto& commands : CommandBlocks(text)) {
      std::set<std::string> configured;
      for (const std::string& command : commands) {
        SCOPED_TRACE(std::string(document) + ": " + command);
        const std::vector<std::string> words = Words(command);
        if (words.empty()) continue;
        const std::string& program = words.front();
        if (program == "cmake" && words.size() > 1 && words[1] == "--preset") {
          EXPECT_TRUE(configure.contains(AfterWord(words, "--preset")));
          configured.insert(AfterWord(words, "--preset"));
        } else if ((program == "cmake" && AfterWord(words, "cmake") == "--build") ||
                   program == "ctest") {
          const std::string preset = AfterWord(words, "--preset");
          EXPECT_TRUE((program == "ctest" ? test : build).contains(preset));
          EXPECT_TRUE(configured.contains(preset)) << "no configure step before it";
        } else if (program == "cmake" && AfterWord(words, "cmake") == "--install") {
          const std::string folder = AfterWord(words, "--install");
          EXPECT_TRUE(folder.starts_with("build/") && configured.contains(folder.substr(6)))
              << "no configure step before it";
        } else {
          // A script of the repository, run itself or by an interpreter.
          const std::string script = program == "node" || program == "python3" || program == "bash"
                                         ? AfterWord(words, program)
                                         : program;
          if (script.find('/') == std::string::npos || script.starts_with("build/") ||
              script.starts_with("./build/") || script.starts_with('/')) {
            continue;
          }
          const std::filesystem::path path = SourceFolder(script);
          EXPECT_TRUE(std::filesystem::is_regular_file(path)) << script << " is missing";
#ifndef _WIN32
          if (script == program) {
            EXPECT_NE(
                std::filesystem::status(path).permissions() & std::filesystem::perms::owner_exec,
                std::filesystem::perms::none)
                << script << " cannot be run";
          }
#endif
        }
      }
    }
  }
}

}  // namespace
