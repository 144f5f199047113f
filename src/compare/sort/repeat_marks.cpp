/*
 * Sets the bits of one range a word at a time, each word with a single atomic OR.
 */
#include "compare/sort/repeat_marks.h"

#include <algorithm>
#include <atomic>

void MarkRepeats(const RepeatMarks& marks, const LineEntry* entries, std::size_t count) {
  if (marks.words == nullptr || count < 2) return;
  std::size_t bit = static_cast<std::size_t>(entries - marks.first) + 1;
  const std::size_t end = bit + count - 1;
  while (bit < end) {
    const std::size_t from = bit % 64;
    const std::size_t to = std::min<std::size_t>(64, from + (end - bit));
    // Shifting by 64 is undefined, so a mask up to the word's end is made apart. Equal entries 62
    // to 65 set bit 63, then bits 0 and 1 of the next word.
    const std::uint64_t below = to == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
    const std::uint64_t mask = below & ~((std::uint64_t{1} << from) - 1);
    std::atomic_ref<std::uint64_t>(marks.words[bit / 64]).fetch_or(mask, std::memory_order_relaxed);
    bit += to - from;
  }
}
