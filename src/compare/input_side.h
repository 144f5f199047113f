// One input of the comparison: its sorted lines, the file they came from, and its two result
// files with their counts.
#pragma once

#include <cstdint>

#include "compare/line_list.h"
#include "compare/line_writer.h"
#include "platform/platform.h"

struct InputSide {
  LineList lines;
  platform::FileIdentity source;  // the file the lines were read from, never to be overwritten
  bool exhausted = false;         // set for an input without lines; it takes no part in the merge
  std::int64_t duplicateCount = 0;
  std::int64_t differenceCount = 0;
  LineWriter duplicateWriter;
  LineWriter differenceWriter;
};
