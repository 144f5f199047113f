// The merge's decisions: walking two cursors over the same range of values of both sorted inputs,
// which result file each line goes to. out.Put(row, cursor) takes the cursor's current line for
// the result file of that row of kResultFiles, in the file's order, and out.PutCopies(row, cursor,
// copies) that many copies of it. A cursor walks a list in memory (LineCursor) or the sorted runs
// of an input on disk (RunCursor); each kind has its NextDistinctLine and CompareCurrentLines.
#pragma once

#include <cstddef>
#include <string_view>

#include "compare/result_files.h"

template <typename Cursor, typename Out>
void ClassifyLines(Cursor& first, Cursor& second, Out& out) {
  const auto firstRepeat = [&out](const Cursor& cursor, std::size_t copies = 1) {
    out.PutCopies(kFirstDuplicates, cursor, copies);
  };
  const auto secondRepeat = [&out](const Cursor& cursor, std::size_t copies = 1) {
    out.PutCopies(kSecondDuplicates, cursor, copies);
  };
  NextDistinctLine(first, firstRepeat);
  NextDistinctLine(second, secondRepeat);
  while (!first.exhausted || !second.exhausted) {
    const int order = first.exhausted    ? 1
                      : second.exhausted ? -1
                                         : CompareCurrentLines(first, second);
    if (order == 0) {
      out.Put(kSameValues, first);
      NextDistinctLine(first, firstRepeat);
      NextDistinctLine(second, secondRepeat);
    } else if (order < 0) {
      out.Put(kFirstDifferences, first);
      NextDistinctLine(first, firstRepeat);
    } else {
      out.Put(kSecondDifferences, second);
      NextDistinctLine(second, secondRepeat);
    }
  }
}
