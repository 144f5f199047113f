// An input too large for memory, sorted a piece at a time into runs on disk.
#pragma once

#include <string_view>

#include "compare/comparison_run.h"
#include "compare/load/load_plan.h"
#include "compare/sort/sort_lines.h"

// Reads the named input a piece at a time, each cut after a line end, splits and sorts it and
// writes it as a run of the side. The lines and the counts are those of the whole file read at
// once. Raises RunFailure when the input cannot be opened or read, when it changes while it is
// read, and when a run cannot be written.
void SortIntoRuns(InputSide& side, std::string_view name, const PiecePlan& plan,
                  SortScratch& scratch);
