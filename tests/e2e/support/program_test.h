// The fixture of the end-to-end tests: each test gets a fresh folder of its own, removed
// afterwards, in which it writes the inputs, runs the program and inspects the result files.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/shown_bytes.h"
#include "support/spawn.h"

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr bool kOnWindows = false;
inline constexpr char kPathSeparator = '/';
#endif

inline std::string JoinPath(const std::string& folder, std::string_view name) {
  return folder + kPathSeparator + std::string(name);
}

// File names are handled with the C library's narrow calls throughout: on Windows they take the
// name in the ANSI code page, as the program does, where std::filesystem would convert it
// differently.
inline void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot create " + ShownBytes(path));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

inline std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char piece[65536];
  std::size_t got = 0;
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
  std::fclose(file);
  return bytes;
}

inline bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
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
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::filesystem::path created;
    do {
      created = temp / ("linemate-e2e-" + testName + "-" + std::to_string(seed() % 1000000));
    } while (!std::filesystem::create_directory(created));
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
  void Write(std::string_view name, std::string_view bytes) const {
    WriteFileBytes(PathOf(name), bytes);
  }
  // For ASCII names only; see WriteFileBytes.
  void MakeFolder(std::string_view name) const { std::filesystem::create_directory(PathOf(name)); }

  ProgramRun Run(const std::vector<std::string>& arguments, const Environment& extra = {}) const {
    return RunProgram(folder, arguments, extra);
  }
  void ExpectFolder(const FolderContent& expected) const { ExpectFolderHolds(folder, expected); }

  std::string root;    // private to the test; the program's captured output lands here
  std::string folder;  // the program's current directory
};
