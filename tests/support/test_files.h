// Folders for the tests that write real files, and those files' bytes. File names go to the C
// library's narrow calls: on Windows they are in the ANSI code page, as the program takes them,
// where std::filesystem would convert them differently.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/shown_bytes.h"

// A folder in the temporary folder that no other test uses, even one running at the same time:
// the first free name from a clock-based number on.
inline std::filesystem::path MakeFreshFolder(const std::string& prefix) {
  auto n = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::filesystem::path folder;
  do {
    folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(n++));
  } while (!std::filesystem::create_directory(folder));
  return folder;
}

inline void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot create " + ShownBytes(path));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

// Nothing when the file cannot be opened.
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
