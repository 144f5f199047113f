// Watching the program under test from outside while it runs (Linux): which process it is, what
// files it holds open, how much it has read. Tests that change its files at a known point of the
// run use it beside a lease gate.
#pragma once

#ifndef _WIN32

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/spawn.h"

// The process of the program that runs in folder, if there is one now.
inline std::optional<pid_t> FindProgramIn(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::canonical(folder, error);
  const std::filesystem::path program = std::filesystem::canonical(ProgramPath(), error);
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    if (std::filesystem::read_symlink(entry.path() / "cwd", gone) == here &&
        std::filesystem::read_symlink(entry.path() / "exe", gone) == program) {
      return static_cast<pid_t>(std::stol(name));
    }
  }
  return std::nullopt;
}

// The /proc paths of the process's open files whose names begin with prefix: through them
// another process reaches a file that has no name left.
inline std::vector<std::string> OpenFilesOf(pid_t pid, const std::string& prefix) {
  std::vector<std::string> found;
  std::error_code error;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    std::error_code gone;
    if (std::filesystem::read_symlink(entry.path(), gone).string().starts_with(prefix)) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

// The bytes the process has read by its read calls so far.
inline std::uint64_t BytesReadBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

#endif
