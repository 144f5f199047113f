// The fixture of the end-to-end tests: each test gets a fresh folder of its own, removed
// afterwards, in which it writes the inputs, runs the program and inspects the result files.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/expect_same_bytes.h"
#include "support/file_setup.h"
#include "support/line_model.h"
#include "support/shown_bytes.h"
#include "support/spawn.h"
#include "support/summary_text.h"
#include "support/test_files.h"

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr bool kOnWindows = false;
inline constexpr char kPathSeparator = '/';
#endif

// Every file that Write makes was last written at this moment, so that the summary's time stamps
// are known. ctest runs the suite with TZ=UTC, where it shows as 2021/03/04 05:06: the seconds
// and their fraction are dropped.
inline const FileTime kWrittenAt = std::chrono::sys_days(std::chrono::year(2021) / 3 / 4) +
                                   std::chrono::hours(5) + std::chrono::minutes(6) +
                                   std::chrono::milliseconds(59999);
inline const std::string kWrittenStamp = "2021/03/04 05:06";

// The thousands separator of the summary in ctest's runs: the native program runs with LC_ALL=C,
// which groups no digits; Wine runs in the Japanese locale, whose separator is a comma.
inline const std::optional<char> kSummarySeparator =
    kOnWindows ? std::optional<char>(',') : std::nullopt;

// The time stamp that the summary shows for a time when local time is UTC.
inline std::string UtcStamp(FileTime time) {
  using namespace std::chrono;
  const sys_days day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(floor<seconds>(time - day));
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02u/%02u %02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()));
  return text;
}

inline std::string JoinPath(const std::string& folder, std::string_view name) {
  return folder + kPathSeparator + std::string(name);
}

inline bool IsFolder(const std::string& path) {
#ifdef _WIN32
  // The C library's stat takes a name that ends in the second byte 0x5C of a double-byte
  // character for a folder; a directory search reads the name as the system does.
  _finddata_t found;
  const intptr_t search = _findfirst(path.c_str(), &found);
  if (search == -1) return false;
  _findclose(search);
  return (found.attrib & _A_SUBDIR) != 0;
#else
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
#endif
}

// The entries of a folder, sorted by their bytes; a folder's name ends in '/'.
inline std::vector<std::string> ListFolder(const std::string& path) {
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) throw std::runtime_error("cannot list " + path);
  std::vector<std::string> names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(IsFolder(JoinPath(path, name)) ? name + "/" : name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// What a folder must hold, exactly: file names with their bytes; a name ending in '/' stands for
// a folder, whose value is not looked at.
using FolderContent = std::map<std::string, std::string>;

inline void ExpectFolderHolds(const std::string& path, const FolderContent& expected) {
  const std::vector<std::string> names = ListFolder(path);
  std::vector<std::string> wanted;
  for (const auto& [name, bytes] : expected) wanted.push_back(name);
  if (names != wanted) {
    std::string shown = "the folder holds:";
    for (const std::string& name : names) shown += " \"" + ShownBytes(name) + "\"";
    shown += "\n        expected:";
    for (const std::string& name : wanted) shown += " \"" + ShownBytes(name) + "\"";
    ADD_FAILURE() << shown;
  }
  for (const auto& [name, bytes] : expected) {
    if (name.ends_with('/')) continue;
    if (const auto actual = ReadFileBytes(JoinPath(path, name))) {
      ExpectSameBytes(*actual, bytes, "file " + ShownBytes(name));
    }
  }
}

inline void ExpectRun(const ProgramRun& run, int exitCode, std::string_view out,
                      std::string_view err) {
  EXPECT_EQ(run.exitCode, exitCode);
  ExpectSameBytes(run.out, out, "standard output");
  ExpectSameBytes(run.err, err, "standard error");
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& byte : testName) {
      if (!std::isalnum(static_cast<unsigned char>(byte))) byte = '_';
    }
    const std::filesystem::path created = MakeFreshFolder("linemate-e2e-" + testName + "-");
    // The program reports full paths as the system resolves them, links included.
    root = std::filesystem::canonical(created).string();
    for (const char byte : root) {
      if (static_cast<unsigned char>(byte) > 0x7F) throw std::runtime_error("temp path not ASCII");
    }
    folder = JoinPath(root, "work");
    std::filesystem::create_directory(folder);
  }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  std::string PathOf(std::string_view name) const { return JoinPath(folder, name); }

  // The file gets the time kWrittenAt; the summary helpers below remember its size and time.
  void Write(const std::string& name, std::string_view bytes) {
    WriteFileBytes(PathOf(name), bytes);
    SetLastWriteTime(PathOf(name), kWrittenAt);
    written[name] = {kWrittenStamp, bytes.size()};
  }
  void WriteOfSize(const std::string& name, std::uint64_t size) {
    MakeFileOfSize(PathOf(name), size);
    SetLastWriteTime(PathOf(name), kWrittenAt);
    written[name] = {kWrittenStamp, size};
  }
  void SetLastWrite(const std::string& name, FileTime time) {
    SetLastWriteTime(PathOf(name), time);
    written.at(name).stamp = UtcStamp(time);
  }
  // For ASCII names only; see WriteFileBytes.
  void MakeFolder(std::string_view name) const { std::filesystem::create_directory(PathOf(name)); }

  ProgramRun Run(const std::vector<std::string>& arguments, const Environment& extra = {}) const {
    return RunProgram(folder, arguments, extra);
  }
  void ExpectFolder(const FolderContent& expected) const { ExpectFolderHolds(folder, expected); }

  // The full path that the program shows for an argument, which the tests give as a name
  // relative to the folder or as a full path.
  std::string FullPathOf(const std::string& argument) const {
    const bool full = kOnWindows ? argument.size() > 1 && argument[1] == ':' : argument[0] == '/';
    return full ? argument : PathOf(argument);
  }

  // The summary that must end a comparison of two inputs made by Write, its sizes grouped by the
  // separator of ctest's runs where no other is given.
  std::string CountedSummary(const std::string& first, const std::string& second,
                             const SummaryCounts& counts,
                             std::optional<char> separator = kSummarySeparator) const {
    return SummaryText(InputOf(first), InputOf(second), counts, separator);
  }

  // The same, with the counts taken from the result files that the test expects in the folder.
  std::string Summary(const std::string& first, const std::string& second,
                      const FolderContent& results,
                      std::optional<char> separator = kSummarySeparator) const {
    const auto lines = [&results](const std::string& argument, std::string_view marker) {
      const auto found = results.find(ResultName(argument, marker));
      if (found == results.end()) {
        throw std::logic_error("no result file " + ShownBytes(ResultName(argument, marker)));
      }
      return static_cast<std::uint64_t>(ResultLineCount(found->second));
    };
    return CountedSummary(
        first, second,
        {lines(first, ".duplicate"), lines(first, ".difference"), lines(first, ".samevalue"),
         lines(second, ".duplicate"), lines(second, ".difference")},
        separator);
  }

  std::string root;    // private to the test; the program's captured output lands here
  std::string folder;  // the program's current directory

 private:
  struct WrittenFile {
    std::string stamp;
    std::uint64_t size = 0;
  };

  SummaryInput InputOf(const std::string& argument) const {
    const auto found = written.find(argument);
    if (found == written.end()) throw std::logic_error("no file written as " + argument);
    return {argument, FullPathOf(argument), found->second.stamp, found->second.size};
  }

  std::map<std::string, WrittenFile> written;  // by the name that Write was given
};
