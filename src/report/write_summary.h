// The summary of a comparison on standard output: both inputs, then the five counts.
#pragma once

#include <string_view>

#include "compare/comparison_run.h"

// Looks up each input's full path, time stamp and size by its argument while it writes. Raises
// RunFailure when an input's time stamp can no longer be formed or standard output fails.
void WriteSummary(std::string_view firstArgument, std::string_view secondArgument,
                  const ComparisonRun& run);
