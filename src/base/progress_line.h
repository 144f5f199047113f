// The text of the progress line: the phase, its work done of its total, the share done and the
// rate, as one line of the program's code page that fits an 80-column console, and cut to fit a
// narrower one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/progress.h"

struct ProgressFigures {
  ProgressPhase phase = ProgressPhase::kReading;
  std::uint64_t done = 0;       // in the phase's unit (see ProgressPhase)
  std::uint64_t total = 0;      // the same
  std::uint64_t perSecond = 0;  // done a second since the phase was shown
};

// The room FormatProgressLine needs; the line is always shorter.
inline constexpr std::size_t kProgressLineRoom = 80;

// Writes the line into out and returns its length in bytes, which is also its width in columns:
// each double-byte character takes two of both. Allocates nothing.
std::size_t FormatProgressLine(const ProgressFigures& figures, char* out);

// The length of the line's head that takes at most columns columns: a cut never parts a
// double-byte character, and leaves no blank at the end, which would pass for the padding of a
// redraw.
std::size_t CutProgressLine(const char* line, std::size_t length, std::size_t columns);
