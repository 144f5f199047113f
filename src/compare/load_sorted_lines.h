// Loading one input: read whole, split into lines, reported when empty, sorted.
#pragma once

#include <string_view>

#include "compare/input_side.h"
#include "compare/sort_lines.h"

// Fills side.lines from the named file. An input without lines prints its line on standard output
// and leaves the side exhausted. Raises RunFailure when the file cannot be opened. The scratch
// serves the loads of both inputs.
void LoadSortedLines(InputSide& side, std::string_view name, SortScratch& scratch);
