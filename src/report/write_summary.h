// The summary of a comparison on standard output: both inputs, then the five counts.
#pragma once

#include <string_view>

#include "compare/comparison_run.h"

// Looks up each input's full path by its argument while it writes; the time stamp and size are
// those stored when the input was read. Raises RunFailure when standard output fails.
void WriteSummary(std::string_view firstArgument, std::string_view secondArgument,
                  const ComparisonRun& run);
