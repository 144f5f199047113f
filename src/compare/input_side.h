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

// The sorted order sends the merge all over the text: asking for a line's bytes this many lines
// before they are needed hides part of the wait for memory behind the work in between.
inline constexpr std::size_t kPrefetchDistance = 32;

// Takes the next line of the list into current, or marks the side exhausted. Inline, as it runs
// once for every line.
inline void AdvanceLine(InputSide& side) {
  if (side.exhausted) return;
  if (side.nextIndex == side.lines.count()) {
    side.exhausted = true;
    return;
  }
  const std::size_t ahead = side.nextIndex + kPrefetchDistance;
  if (ahead < side.lines.count() && !IsInline(side.lines.entries[ahead])) {
    // Both ends: a long line often spans two cache lines.
    const std::string_view line = side.lines.line(ahead);
    __builtin_prefetch(line.data());
    __builtin_prefetch(line.data() + line.size() - 1);
  }
  side.current = side.lines.line(side.nextIndex);
  ++side.nextIndex;
}

// The entry of the line taken last.
inline const LineEntry& CurrentEntry(const InputSide& side) {
  return side.lines.entries[side.nextIndex - 1];
}

// CompareLines of the current lines of two sides that are not exhausted.
inline int CompareCurrentLines(const InputSide& a, const InputSide& b) {
  return CompareEntryLines(CurrentEntry(a), CurrentEntry(b), a.current, b.current);
}

// Writes the current line, from its entry when it stands there.
inline void WriteCurrentLine(const InputSide& side, LineWriter& writer) {
  WriteEntryLine(writer, CurrentEntry(side), side.current);
}

// Moves current to the next different line, writing the further copies of the old one to the
// side's duplicates file.
void NextDistinctLine(InputSide& side);
