// Where lines end: the rule, and finding the line ends of a text many bytes at a time, in the
// form the machine does fastest: line_ends_sse2.cpp with the vector instructions that every
// x86-64 processor has, line_ends_portable.cpp a word at a time anywhere else. CMake picks one.
#pragma once

#include <cstddef>
#include <cstdint>

// The rule: every LF ends a line, and every CR that no LF follows; the LF of a CR LF is the end
// of its line, so that the two are never parted. True where the byte at p, before end, ends a
// line; a CR just before end counts as one.
inline bool IsLineEnd(const char* p, const char* end) {
  return *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'));
}

// Bit i set where byte i of the 64 at block is CR or LF; all 64 bytes must be readable.
std::uint64_t LineEndBits64(const char* block);

// The line ends of the text from begin towards end, counted in whole batches: every LF, and every
// CR not followed by LF. Each batch reads one byte beyond itself, for a CR at its end. The count
// stops before the first batch that holds a NUL (which ends the text), or where too few bytes
// are left for a batch; stop is where the bytes not counted begin.
struct BatchCount {
  const char* stop;
  std::size_t ends;
};
BatchCount CountLineEndsInBatches(const char* begin, const char* end);
