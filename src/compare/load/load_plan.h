// How the inputs are loaded: both whole in memory, or each in pieces that are sorted into runs on
// disk when the two and their lists would not fit in the memory the run may take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compare/plan/memory_plan.h"

struct LoadPlan {
  bool inMemory = true;
  // In memory with other threads: both lists are sorted at once, each through a scratch of its
  // own, where the memory holds the second one too.
  bool sortsSideBySide = false;
  PiecePlan pieces[2];            // for the first and the second input
  std::uint64_t mergeMemory = 0;  // for the buffers that read the runs back
};

// The plan for the named inputs of the given sizes under the memory budget. The density of lines
// is judged from a few samples of each file; an input that cannot be read for them is judged as
// dense, and its failure is met later, in the order of the run.
LoadPlan PlanLoad(std::string_view firstName, std::uint64_t firstSize, std::string_view secondName,
                  std::uint64_t secondSize, std::uint64_t budget);
