// A cursor that steps through a stretch of a sorted list past repeated lines: the merge walks one
// over each input, over the whole list or over one range of it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compare/lines/line_list.h"

struct LineCursor {
  const LineList* lines = nullptr;
  std::size_t beginIndex = 0;  // the stretch of the list it walks
  std::size_t endIndex = 0;
  std::size_t nextIndex = 0;  // the next line to take
  std::string_view current;   // the line taken last
  std::string_view previous;  // current as it was when the latest NextDistinctLine began
  bool exhausted = false;     // no current line any more; never cleared
  // The bytes that every line of both lists of the merge shares from its start, which no
  // comparison need go over (SharedByBothLists).
  std::size_t shared = 0;
};

inline LineCursor CursorOver(const LineList& lines, std::size_t begin, std::size_t end,
                             std::size_t shared) {
  return LineCursor{&lines, begin, end, begin, {}, {}, begin == end, shared};
}

// The bytes that every line of both sorted lists shares from its start: what the first line of
// each shares with its last, and the two first lines with each other. Long lines alike but for
// their tails would otherwise be compared whole at every step of the merge.
inline std::size_t SharedByBothLists(const LineList& first, const LineList& second) {
  if (first.count() == 0 || second.count() == 0) return 0;
  const std::string_view lowest = first.line(0);
  const std::string_view otherLowest = second.line(0);
  return std::min({SharedLength(lowest, first.line(first.count() - 1), 0),
                   SharedLength(lowest, otherLowest, 0),
                   SharedLength(otherLowest, second.line(second.count() - 1), 0)});
}

// The sorted order sends the merge all over the text: asking for a line's bytes this many lines
// before they are needed hides part of the wait for memory behind the work in between.
inline constexpr std::size_t kMergePrefetchLines = 32;

// Whether the line at index, which follows another of the cursor's stretch, is marked as the same
// as that one.
inline bool IsRepeatAt(const LineCursor& cursor, std::size_t index) {
  return cursor.lines->repeats != nullptr && IsMarkedRepeat(*cursor.lines, index);
}

// How many lines from index on, short of end, are marked as repeats, counted a word of the marks
// at a time: the copies of a line copied a million times are not visited one by one.
inline std::size_t MarkedRepeatsFrom(const LineList& lines, std::size_t index, std::size_t end) {
  std::size_t at = index;
  while (at < end) {
    const std::size_t shift = at % 64;
    // The bits shifted in from above count as lines not marked: the count stops at the word's end.
    const auto marked =
        static_cast<std::size_t>(std::countr_zero(~(lines.repeats[at / 64] >> shift)));
    at += marked;
    if (marked < 64 - shift) break;
  }
  return std::min(at, end) - index;
}

// Takes the next line into current, or marks the cursor exhausted. A line marked as a repeat of
// the one before leaves current where it is: the bytes are the same, and already at hand. Inline,
// as it runs once for every line.
inline void AdvanceLine(LineCursor& cursor) {
  if (cursor.exhausted) return;
  if (cursor.nextIndex == cursor.endIndex) {
    cursor.exhausted = true;
    return;
  }
  const LineList& lines = *cursor.lines;
  const std::size_t ahead = cursor.nextIndex + kMergePrefetchLines;
  if (ahead < cursor.endIndex && !IsInline(lines.entries[ahead]) && !IsRepeatAt(cursor, ahead)) {
    // Both ends: a long line often spans two cache lines.
    const std::string_view line = HeldLongLine(lines.entries[ahead], lines.text.get());
    __builtin_prefetch(line.data());
    __builtin_prefetch(line.data() + line.size() - 1);
  }
  if (cursor.nextIndex == cursor.beginIndex || !IsRepeatAt(cursor, cursor.nextIndex)) {
    cursor.current = lines.line(cursor.nextIndex);
  }
  ++cursor.nextIndex;
}

// The entry of the line taken last.
inline const LineEntry& CurrentEntry(const LineCursor& cursor) {
  return cursor.lines->entries[cursor.nextIndex - 1];
}

// CompareLines of the current lines of two cursors that are not exhausted.
inline int CompareCurrentLines(const LineCursor& a, const LineCursor& b) {
  if (a.shared > 8) [[unlikely]] {
    return CompareLines(a.current.substr(a.shared), b.current.substr(a.shared));
  }
  return CompareEntryLines(CurrentEntry(a), CurrentEntry(b), a.current, b.current);
}

// Moves current to the next different line, handing the cursor to repeat(cursor, copies) for the
// further copies of the old one: where the repeats are marked, for all of a long stretch at once,
// the cursor on the last of them; else for each.
template <typename Repeat>
void NextDistinctLine(LineCursor& cursor, Repeat repeat) {
  if (cursor.exhausted) return;
  // The first line taken is distinct by definition, even an empty one: comparing it with the empty
  // start value of current would count the first empty line of an input as a repeat. A stretch
  // never begins among copies of one line, so this holds for its first line too.
  if (cursor.nextIndex == cursor.beginIndex) {
    AdvanceLine(cursor);
    return;
  }
  cursor.previous = cursor.current;
  const LineEntry& previous = CurrentEntry(cursor);
  while (true) {
    AdvanceLine(cursor);
    if (cursor.exhausted) return;
    if (cursor.lines->repeats != nullptr) {
      if (!IsMarkedRepeat(*cursor.lines, cursor.nextIndex - 1)) return;
      const std::size_t more = MarkedRepeatsFrom(*cursor.lines, cursor.nextIndex, cursor.endIndex);
      if (more >= kMergePrefetchLines) {
        cursor.nextIndex += more;
        repeat(cursor, 1 + more);
      } else {
        repeat(cursor, 1);  // line by line, as each step asks for a line ahead
      }
      continue;
    }
    if (!SameEntryLines(CurrentEntry(cursor), previous, cursor.current, cursor.previous)) return;
    repeat(cursor, 1);
  }
}
