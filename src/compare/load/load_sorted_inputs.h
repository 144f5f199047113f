// compare/load: from the inputs' names to sorted lists in memory, or to sorted runs on disk.
//
// Loading the inputs: each read whole, in pieces at once, and split into lines; an empty one
// reported; both sorted, the first while the second is read. Inputs that do not fit in the
// memory the run may take are sorted a piece at a time into runs on disk instead.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "compare/comparison_run.h"
#include "compare/read/read_input_text.h"
#include "compare/sort/sort_lines.h"
#include "platform/platform.h"

// Fills both sides of the run from the named files, in this order: the first read, split and,
// when it has no lines, its line printed on standard output; the second the same, while the first
// is sorted; the second sorted. Raises RunFailure when a file cannot be
// opened, the first failure of the run as one after the other would meet it. The scratch serves
// both sorts. Where the inputs go to runs, the run's runMerge holds what their merge may take.
void LoadSortedInputs(ComparisonRun& run, std::string_view firstName, std::string_view secondName,
                      SortScratch& scratch);
