// Byte strings shown readably in failure messages: printable ASCII as it is, everything else (and
// the backslash) escaped, so that two different byte strings never look alike.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

inline std::string ShownBytes(std::string_view bytes) {
  std::string shown;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\\') {
      shown += "\\\\";
    } else if (value >= 0x20 && value < 0x7F) {
      shown += byte;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
      shown += escaped;
    }
  }
  return shown;
}

// Empty when the bytes are equal; otherwise both of them shown, and long texts (a line of 64 KiB
// and more) only around their first difference.
inline std::string Mismatch(std::string_view actual, std::string_view expected) {
  if (actual == expected) return {};
  constexpr std::size_t kWholeLimit = 600;
  if (actual.size() <= kWholeLimit && expected.size() <= kWholeLimit) {
    return "\n  actual:   \"" + ShownBytes(actual) + "\"\n  expected: \"" + ShownBytes(expected) +
           "\"";
  }
  const auto differing =
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first;
  const std::size_t at = static_cast<std::size_t>(differing - actual.begin());
  const std::size_t from = at > 40 ? at - 40 : 0;
  return ": " + std::to_string(actual.size()) + " bytes, expected " +
         std::to_string(expected.size()) + ", first difference at byte " + std::to_string(at) +
         "\n  actual:   ..." + ShownBytes(actual.substr(std::min(from, actual.size()), 80)) +
         "...\n  expected: ..." + ShownBytes(expected.substr(std::min(from, expected.size()), 80)) +
         "...";
}
