// The folder that a comparison must leave behind, from the plain model of the comparison: for
// inputs whose results are too many to write out by hand.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "support/expected_texts.h"
#include "support/line_model.h"
#include "support/program_test.h"

// The five result files of two inputs, named after the arguments, with the inputs themselves.
inline FolderContent ModelFolder(const std::string& firstName, std::string_view first,
                                 const std::string& secondName, std::string_view second) {
  ModelResults results = ModelComparison(first, second);
  // Moved in one by one: an initializer list would copy every file once more.
  FolderContent folder;
  folder.emplace(firstName, first);
  folder.emplace(secondName, second);
  folder.emplace(ResultName(firstName, ".duplicate"), std::move(results.duplicates[0]));
  folder.emplace(ResultName(firstName, ".difference"), std::move(results.differences[0]));
  folder.emplace(ResultName(secondName, ".duplicate"), std::move(results.duplicates[1]));
  folder.emplace(ResultName(secondName, ".difference"), std::move(results.differences[1]));
  folder.emplace(ResultName(firstName, ".samevalue"), std::move(results.sameValues));
  return folder;
}

// The line that reports an input without lines, before the summary.
inline std::string ZeroLinesLineOf(const std::string& argument, std::string_view text) {
  return ModelLines(text).empty() ? "\"" + argument + "\"" + kZeroLines + "\r\n" : "";
}
