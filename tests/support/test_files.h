// Helpers of the tests that write real files: fresh folders, and byte mismatches shown readably.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace test_files {

// A folder no other test uses: the first free name from a clock-based number on.
inline std::filesystem::path MakeFreshFolder(const std::string& prefix) {
  auto n = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::filesystem::path folder;
  do {
    folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(n++));
  } while (!std::filesystem::create_directory(folder));
  return folder;
}

// Printable ASCII as it is, every other byte as \xNN.
inline std::string Readable(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x20 && value < 0x7F && value != '\\') {
      shown += byte;
    } else {
      shown += "\\x";
      shown += kHex[value >> 4];
      shown += kHex[value & 0x0F];
    }
  }
  return shown;
}

// Empty when the bytes are equal; otherwise where they first differ, with the bytes around it.
inline std::string Mismatch(std::string_view actual, std::string_view expected) {
  if (actual == expected) return {};
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  const std::size_t at = static_cast<std::size_t>(a - actual.begin());
  const std::size_t from = at > 32 ? at - 32 : 0;
  return "sizes " + std::to_string(actual.size()) + " (actual) and " +
         std::to_string(expected.size()) + " (expected), first difference at byte " +
         std::to_string(at) + "\n  actual:   ..." + Readable(actual.substr(from, 96)) +
         "\n  expected: ..." + Readable(expected.substr(from, 96));
}

}  // namespace test_files
