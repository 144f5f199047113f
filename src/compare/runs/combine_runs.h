// Keeps the runs of an input few: every kRunsCombined runs of one level are merged into one run
// of the next, so that an input of any size holds a bounded number of files open (a few dozen for
// each level, and the levels grow as the logarithm of the input), and its lines are rewritten
// once for each level.
#pragma once

#include <cstddef>

#include "compare/plan/memory_plan.h"
#include "compare/runs/run_file.h"

// Combines the newest runs while kRunsCombined of them share their level, reading each through a
// buffer of bufferBytes. Raises RunFailure when a run cannot be read or written.
void CombineFullLevels(SortedRuns& runs, std::size_t bufferBytes);
