#include "compare/input_side.h"

void NextDistinctLine(InputSide& side) {
  if (side.exhausted) return;
  // The first line taken is distinct by definition, even an empty one: comparing it with the empty
  // start value of current would count the first empty line of an input as a repeat.
  if (side.nextIndex == 0) {
    AdvanceLine(side);
    return;
  }
  side.previous = side.current;
  const LineEntry& previous = CurrentEntry(side);
  while (true) {
    AdvanceLine(side);
    if (side.exhausted ||
        !SameEntryLines(CurrentEntry(side), previous, side.current, side.previous)) {
      return;
    }
    WriteCurrentLine(side, side.duplicateWriter);
    ++side.duplicateCount;
  }
}
