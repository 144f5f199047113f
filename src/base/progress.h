// The progress line: on a terminal, a run that takes longer than about a second shows on
// standard error what it is doing, how many bytes of how many it has done and at what rate. The
// line is redrawn in place at most ten times a second and erased before anything else is
// printed, and when an interrupt ends the run; into a pipe or a file nothing is written.
#pragma once

#include <cstdint>

enum class ProgressPhase { kReading, kSorting, kWritingRuns, kMerging };

// Starts a phase of total bytes; the rate counts from here.
void BeginProgress(ProgressPhase phase, std::uint64_t total);
// Bytes done in the current phase; any thread may call it, as often as it likes.
void AddProgress(std::uint64_t bytes);
// Erases the line where one is shown; the next BeginProgress may show it again.
void EndProgress();
