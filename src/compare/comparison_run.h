// The comparison of a run: both inputs' sides and the file of the lines they share.
#pragma once

#include <cstdint>

#include "compare/input_side.h"
#include "compare/line_writer.h"

struct ComparisonRun {
  InputSide first;
  InputSide second;
  std::int64_t sameValueCount = 0;
  LineWriter sameValueWriter;
};
