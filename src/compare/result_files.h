// The five result files of a comparison, in the order in which they are created and closed: the
// one list that the merge, the argument tests and the summary go through. A further result file
// is a further row here, and its decision in the merge.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "compare/comparison_run.h"
#include "compare/line_writer.h"

struct ResultFile {
  std::string_view marker;        // put before the extension of the argument it is named after
  int argument;                   // that argument: 1 for the first input, 2 for the second
  int summaryLine;                // where the summary shows it among the counts, from 0
  std::string_view summaryLabel;  // what the summary shows before the count
  LineWriter& (*writer)(ComparisonRun& run);
  std::int64_t& (*count)(ComparisonRun& run);
};

inline constexpr std::array<ResultFile, 5> kResultFiles = {{
    {".duplicate", 1, 0,
     " duplicate = ", [](ComparisonRun& run) -> LineWriter& { return run.first.duplicateWriter; },
     [](ComparisonRun& run) -> std::int64_t& { return run.first.duplicateCount; }},
    {".difference", 1, 1,
     "difference = ", [](ComparisonRun& run) -> LineWriter& { return run.first.differenceWriter; },
     [](ComparisonRun& run) -> std::int64_t& { return run.first.differenceCount; }},
    {".duplicate", 2, 3,
     " duplicate = ", [](ComparisonRun& run) -> LineWriter& { return run.second.duplicateWriter; },
     [](ComparisonRun& run) -> std::int64_t& { return run.second.duplicateCount; }},
    {".difference", 2, 4,
     "difference = ", [](ComparisonRun& run) -> LineWriter& { return run.second.differenceWriter; },
     [](ComparisonRun& run) -> std::int64_t& { return run.second.differenceCount; }},
    {".samevalue", 1, 2,
     "same value = ", [](ComparisonRun& run) -> LineWriter& { return run.sameValueWriter; },
     [](ComparisonRun& run) -> std::int64_t& { return run.sameValueCount; }},
}};

// The rows, by name, for the merge's decisions.
inline constexpr std::size_t kFirstDuplicates = 0;
inline constexpr std::size_t kFirstDifferences = 1;
inline constexpr std::size_t kSecondDuplicates = 2;
inline constexpr std::size_t kSecondDifferences = 3;
inline constexpr std::size_t kSameValues = 4;

// The file's count in a run, for reading.
inline std::int64_t CountOf(const ResultFile& file, const ComparisonRun& run) {
  return file.count(const_cast<ComparisonRun&>(run));  // the accessor only names the field
}

// The file's name for a run on these two arguments.
std::string ResultFileName(const ResultFile& file, std::string_view firstArgument,
                           std::string_view secondArgument);
