// A model of the comparison built from counted lines, written apart from the program: a repeat
// count per distinct line decides every result file. For inputs whose results are too many to
// write out by hand.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/expected_texts.h"
#include "support/program_test.h"

// The lines of a text, as views into it: it ends at its first NUL; CR, LF and CR LF each end a
// line.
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

// The five result files of two inputs, named after the arguments, with the inputs themselves.
// std::string_view orders its bytes as unsigned values, as the program orders lines.
inline FolderContent ModelFolder(const std::string& firstName, std::string_view first,
                                 const std::string& secondName, std::string_view second) {
  std::map<std::string_view, long> counts[2];
  for (const std::string_view line : ModelLines(first)) ++counts[0][line];
  for (const std::string_view line : ModelLines(second)) ++counts[1][line];
  std::string duplicates[2], differences[2], sameValues;
  for (int side = 0; side < 2; ++side) {
    for (const auto& [line, count] : counts[side]) {
      const std::string ended = std::string(line) + "\r\n";
      for (long copy = 1; copy < count; ++copy) duplicates[side] += ended;
      if (!counts[1 - side].contains(line)) {
        differences[side] += ended;
      } else if (side == 0) {
        sameValues += ended;
      }
    }
  }
  // Moved in one by one: an initializer list would copy every file once more.
  FolderContent folder;
  folder.emplace(firstName, first);
  folder.emplace(secondName, second);
  folder.emplace(ResultName(firstName, ".duplicate"), std::move(duplicates[0]));
  folder.emplace(ResultName(firstName, ".difference"), std::move(differences[0]));
  folder.emplace(ResultName(secondName, ".duplicate"), std::move(duplicates[1]));
  folder.emplace(ResultName(secondName, ".difference"), std::move(differences[1]));
  folder.emplace(ResultName(firstName, ".samevalue"), std::move(sameValues));
  return folder;
}

// The line that reports an input without lines, before the summary.
inline std::string ZeroLinesLineOf(const std::string& argument, std::string_view text) {
  return ModelLines(text).empty() ? "\"" + argument + "\"" + kZeroLines + "\r\n" : "";
}
