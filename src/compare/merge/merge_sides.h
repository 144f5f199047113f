// compare/merge: one walk over both sorted inputs, which decides each line's result file.
//
// The sorted merge of both inputs into the five result files.
#pragma once

#include <string_view>

#include "compare/comparison_run.h"

// Creates the five result files, merges both sorted lists into them and closes them.
void MergeSides(ComparisonRun& run, std::string_view firstArgument,
                std::string_view secondArgument);

// On the failure path: hands over and closes whatever result files are still open.
void AbandonWriters(ComparisonRun& run);
