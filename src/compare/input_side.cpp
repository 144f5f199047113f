#include "compare/input_side.h"

namespace {

// The sorted order sends the merge all over the text: asking for a line's bytes this many lines
// before they are needed hides part of the wait for memory behind the work in between.
constexpr std::size_t kPrefetchDistance = 32;

}  // namespace

void AdvanceLine(InputSide& side) {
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

namespace {

const LineEntry& CurrentEntry(const InputSide& side) {
  return side.lines.entries[side.nextIndex - 1];
}

}  // namespace

int CompareCurrentLines(const InputSide& a, const InputSide& b) {
  return CompareEntryLines(CurrentEntry(a), CurrentEntry(b), a.current, b.current);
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
  const LineEntry& previous = CurrentEntry(side);
  while (true) {
    AdvanceLine(side);
    if (side.exhausted ||
        !SameEntryLines(CurrentEntry(side), previous, side.current, side.previous)) {
      return;
    }
    side.duplicateWriter.writeLine(side.current);
    ++side.duplicateCount;
  }
}
