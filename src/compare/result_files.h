// The five result files of a comparison, in the order in which they are created and closed: the
// one list that the merge, the check of the file arguments and the summary go through. A further
// result file is a further row here, and its decision in the merge.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

struct ResultFile {
  std::string_view marker;        // put before the extension of the argument it is named after
  int argument;                   // that argument: 1 for the first input, 2 for the second
  std::size_t summaryLine;        // where the summary shows it among the counts, from 0
  std::string_view summaryLabel;  // what the summary shows before the count
};

inline constexpr std::array<ResultFile, 5> kResultFiles = {{
    {".duplicate", 1, 0, " duplicate = "},
    {".difference", 1, 1, "difference = "},
    {".duplicate", 2, 3, " duplicate = "},
    {".difference", 2, 4, "difference = "},
    {".samevalue", 1, 2, "same value = "},
}};

// The row of the file with this marker that is named after this argument. It runs while the
// program is built, where a file the table lacks, read past its end, stops the build.
consteval std::size_t ResultRow(std::string_view marker, int argument) {
  std::size_t row = 0;
  while (kResultFiles[row].marker != marker || kResultFiles[row].argument != argument) ++row;
  return row;
}

// The rows, by name, for the merge's decisions.
inline constexpr std::size_t kFirstDuplicates = ResultRow(".duplicate", 1);
inline constexpr std::size_t kFirstDifferences = ResultRow(".difference", 1);
inline constexpr std::size_t kSecondDuplicates = ResultRow(".duplicate", 2);
inline constexpr std::size_t kSecondDifferences = ResultRow(".difference", 2);
inline constexpr std::size_t kSameValues = ResultRow(".samevalue", 1);

// The rows in the order in which the summary shows them.
inline constexpr std::array<std::size_t, kResultFiles.size()> kSummaryOrder = [] {
  std::array<std::size_t, kResultFiles.size()> order{};
  for (std::size_t row = 0; row < kResultFiles.size(); ++row) {
    order[kResultFiles[row].summaryLine] = row;
  }
  return order;
}();

// The file's name for a run on these two arguments.
std::string ResultFileName(const ResultFile& file, std::string_view firstArgument,
                           std::string_view secondArgument);
