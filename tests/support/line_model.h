// A plain model of the comparison, written apart from the program: the line-end rules scanned
// byte by byte, and a repeat count per distinct line that decides every result file. The unit
// tests, the end-to-end tests and the fuzzers check the program against it, so it uses nothing
// but the standard library.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The lines of a text, as views into it: it ends at its first NUL; CR, LF and CR LF each end a
// line, and a last line needs no line end.
inline std::vector<std::string_view> ModelLines(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string_view> lines;
  std::size_t p = 0;
  while (p < text.size()) {
    // A plain scan: find_first_of looks each byte up in the set, a call per byte.
    std::size_t end = p;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.emplace_back(text.substr(p, end - p));
    if (end == text.size()) break;
    p = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  return lines;
}

// The bytes of the five result files; index 0 is the first input's side, 1 the second's.
struct ModelResults {
  std::string duplicates[2];
  std::string differences[2];
  std::string sameValues;
};

// Every line of a result file ends with CR LF. std::string_view orders its bytes as unsigned
// values, a prefix first, as the program orders lines.
inline ModelResults ModelComparison(std::string_view first, std::string_view second) {
  std::map<std::string_view, long> counts[2];
  for (const std::string_view line : ModelLines(first)) ++counts[0][line];
  for (const std::string_view line : ModelLines(second)) ++counts[1][line];
  ModelResults results;
  for (int side = 0; side < 2; ++side) {
    for (const auto& [line, count] : counts[side]) {
      const std::string ended = std::string(line) + "\r\n";
      for (long copy = 1; copy < count; ++copy) results.duplicates[side] += ended;
      if (!counts[1 - side].contains(line)) {
        results.differences[side] += ended;
      } else if (side == 0) {
        results.sameValues += ended;
      }
    }
  }
  return results;
}

// The lines of a result file: one for each CR LF.
inline std::int64_t ResultLineCount(std::string_view bytes) {
  std::int64_t count = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos;
       at = bytes.find("\r\n", at + 2)) {
    ++count;
  }
  return count;
}
