#include "compare/input_side.h"

namespace {

// The sorted order sends the merge all over the text: asking for a line's bytes this many lines
// before they are needed hides the wait for memory behind the work on the lines in between.
constexpr std::size_t kPrefetchDistance = 32;

}  // namespace

void AdvanceLine(InputSide& side) {
  if (side.exhausted) return;
  if (side.nextIndex == side.lines.count()) {
    side.exhausted = true;
    return;
  }
  if (side.nextIndex + kPrefetchDistance < side.lines.count()) {
    __builtin_prefetch(side.lines.line(side.nextIndex + kPrefetchDistance).data());
  }
  side.current = side.lines.line(side.nextIndex);
  ++side.nextIndex;
}

void NextDistinctLine(InputSide& side) {
  if (side.exhausted) return;
  // The first line taken is distinct by definition, even an empty one: comparing it with the empty
  // start value of current would count the first empty line of an input as a repeat.
  if (side.nextIndex == 0) {
    AdvanceLine(side);
    return;
  }
  side.previous = side.current;
  do {
    AdvanceLine(side);
    if (!side.exhausted && side.current == side.previous) {
      side.duplicateWriter.writeLine(side.current);
      ++side.duplicateCount;
    }
  } while (!side.exhausted && side.current == side.previous);
}
