// The merge's decisions: walking two cursors over the same range of values of both sorted lists,
// which result file each line goes to. out.put(row, entry, line) takes a line for the result
// file of that row of kResultFiles, in the file's order.
#pragma once

#include <string_view>

#include "compare/line_cursor.h"
#include "compare/result_files.h"

template <typename Out>
void ClassifyLines(LineCursor& first, LineCursor& second, Out& out) {
  const auto firstRepeat = [&out](const LineEntry& entry, std::string_view line) {
    out.put(kFirstDuplicates, entry, line);
  };
  const auto secondRepeat = [&out](const LineEntry& entry, std::string_view line) {
    out.put(kSecondDuplicates, entry, line);
  };
  NextDistinctLine(first, firstRepeat);
  NextDistinctLine(second, secondRepeat);
  while (!first.exhausted || !second.exhausted) {
    const int order = first.exhausted    ? 1
                      : second.exhausted ? -1
                                         : CompareCurrentLines(first, second);
    if (order == 0) {
      out.put(kSameValues, CurrentEntry(first), first.current);
      NextDistinctLine(first, firstRepeat);
      NextDistinctLine(second, secondRepeat);
    } else if (order < 0) {
      out.put(kFirstDifferences, CurrentEntry(first), first.current);
      NextDistinctLine(first, firstRepeat);
    } else {
      out.put(kSecondDifferences, CurrentEntry(second), second.current);
      NextDistinctLine(second, secondRepeat);
    }
  }
}
