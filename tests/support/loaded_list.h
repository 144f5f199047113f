// Line lists made from a text in memory the way the program makes them from a file: the text in
// the list's own buffer, split, and sorted by the program's sort. For the unit tests and the
// fuzzers, which test the program's own functions; the end-to-end tests never include it.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compare/lines/line_list.h"
#include "compare/sort/sort_lines.h"

// A list of the text's lines in file order.
inline LineList SplitList(std::string_view text) {
  LineList list;
  list.text = std::make_unique_for_overwrite<char[]>(text.size() + kTextSlack);
  if (!text.empty()) std::memcpy(list.text.get(), text.data(), text.size());
  SplitLineList(list, text.size());
  return list;
}

// The lines of a list, copied, in the list's order.
inline std::vector<std::string> LinesOf(const LineList& list) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < list.count(); ++i) lines.emplace_back(list.line(i));
  return lines;
}

// The lines in the order the program's sort gives them; none may hold a CR, LF or NUL byte.
inline std::vector<std::string> SortedByTheProgram(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  LineList list = SplitList(text);
  SortScratch scratch;
  SortLineList(list, scratch);
  return LinesOf(list);
}
