// The progress line: on a terminal, a run that takes longer than about a second shows on
// standard error which phase it is in, how much of its work that phase has done of what it will
// do, and at what rate. The line is redrawn in place at most ten times a second, and at once as a
// phase begins and as it ends; it is erased before anything else is printed, and when an
// interrupt ends the run. Into a pipe or a file nothing is written.
#pragma once

#include <cstdint>

// Each phase counts its work in a unit of its own:
// - reading (both inputs whole into memory): the bytes read and the bytes split into lines, so
//   that each byte counts twice;
// - sorting (the lists in memory): the lines put in their place;
// - writing runs (both inputs in pieces, sorted into runs): the bytes read and the bytes whose
//   lines went into a run, so that each byte counts twice, once read and once written;
// - merging: the lines merged, a line that both inputs have counting as one of each.
enum class ProgressPhase { kReading, kSorting, kWritingRuns, kMerging };

// Shows the phase, which will do total units of its work; its rate counts from here. A phase
// may begin its work before it is shown (the first input is sorted while the second is read):
// what it has done counts from the start of the run.
void BeginProgress(ProgressPhase phase, std::uint64_t total);
// Work that a phase has done, shown or not; any thread may call it, as often as it likes.
void AddProgress(ProgressPhase phase, std::uint64_t done);
// The phase has done all its work: the line shows its total, drawn at once where it is shown.
void FinishProgress(ProgressPhase phase);
// Erases the line where one is shown; the next BeginProgress may show it again.
void EndProgress();
