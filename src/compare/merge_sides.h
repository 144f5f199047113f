// The comparison of a run: the sorted merge of both inputs into the five result files.
#pragma once

#include <cstdint>
#include <string_view>

#include "compare/input_side.h"

struct ComparisonRun {
  InputSide first;
  InputSide second;
  std::int64_t sameValueCount = 0;
  LineWriter sameValueWriter;
};

inline constexpr std::string_view kDuplicateMarker = ".duplicate";
inline constexpr std::string_view kDifferenceMarker = ".difference";
inline constexpr std::string_view kSameValueMarker = ".samevalue";

// Creates the five result files, merges both sorted lists into them and closes them.
void MergeSides(ComparisonRun& run, std::string_view firstArgument,
                std::string_view secondArgument);

// On the failure path: hands over and closes whatever result files are still open.
void AbandonWriters(ComparisonRun& run);
