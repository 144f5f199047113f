// One input's cursor during the comparison: it steps through the sorted list past repeated lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compare/line_list.h"
#include "compare/line_writer.h"
#include "platform/platform.h"

struct InputSide {
  LineList lines;
  platform::FileIdentity source;  // the file the lines were read from, never to be overwritten
  std::size_t nextIndex = 0;      // the number of lines taken so far
  std::string_view current;       // the line taken last
  std::string_view previous;      // current as it was when the latest NextDistinctLine began
  bool exhausted = false;         // no current line any more; never cleared
  std::int64_t duplicateCount = 0;
  std::int64_t differenceCount = 0;
  LineWriter duplicateWriter;
  LineWriter differenceWriter;
};

// Takes the next line of the list into current, or marks the side exhausted.
void AdvanceLine(InputSide& side);

// CompareLines of the current lines of two sides that are not exhausted.
int CompareCurrentLines(const InputSide& a, const InputSide& b);

// Moves current to the next different line, writing the further copies of the old one to the
// side's duplicates file.
void NextDistinctLine(InputSide& side);
