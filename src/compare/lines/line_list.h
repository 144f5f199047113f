// compare/lines: how a line is held: the entries of a list, split from the text of a file.
//
// The lines of one input file, held as entries of 16 bytes beside the file's own bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "compare/lines/line_entry.h"
#include "compare/plan/memory_plan.h"

// Gives new elements no value: the split writes every entry, and filling them with zeros first
// would be one more pass over memory as large as the text.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

using LineEntries = std::vector<LineEntry, UninitialisedAllocator<LineEntry>>;

// The split cuts a text into pieces of about this many bytes, each ending at a line end, which
// the threads split at once.
inline constexpr std::size_t kSplitPiece = std::size_t{1} << 20;

struct LineList {
  // The file's bytes, which long lines point into, and a NUL after them. Once a list whose lines
  // all stand in their entries is sorted, the sort has used it as scratch, and it holds nothing
  // of the file.
  std::unique_ptr<char[]> text;
  LineEntries entries;            // in file order once split, rising order once sorted
  std::size_t textSize = 0;       // the bytes of text
  std::size_t longLineCount = 0;  // the lines that do not stand in their entries
  // Once sorted, where the sort marked them: bit i % 64 of word i / 64 is set where line i is the
  // same as line i - 1, so that the merge never goes to the text for a repeat. Null where the
  // lines are not marked.
  std::unique_ptr<std::uint64_t[]> repeats;

  std::size_t count() const { return entries.size(); }
  std::string_view line(std::size_t i) const { return EntryLine(entries[i], text.get()); }
};

// Whether line i of a list whose repeats are marked is the same as line i - 1.
inline bool IsMarkedRepeat(const LineList& list, std::size_t i) {
  return ((list.repeats[i / 64] >> (i % 64)) & 1) != 0;
}

// Splits the list's text of the given size into the entries of its lines, in file order: each of
// CR, LF and CR LF ends a line, and the text ends at its first NUL byte. The text's buffer holds
// kTextSlack bytes more, which the split sets to NUL. Raises the memory failure for a text beyond
// kLargestText (1 TiB), which the entries cannot address. The bytes split count as work of the
// reading on the progress line.
void SplitLineList(LineList& list, std::size_t size);

// SplitLineList for the lines of a first part of the text, of about maxLines lines at most (it
// stops at a chunk of the split, and takes the first in any case). Returns the bytes of text the
// lines come from, which is also the list's textSize.
std::size_t SplitLinePrefix(LineList& list, std::size_t size, std::size_t maxLines);
