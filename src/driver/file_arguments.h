// Whether the two file arguments can be compared, checked before anything is read: both name
// existing files, not the same one, and no result file's name leads to either.
#pragma once

#include <optional>
#include <string_view>

// The message of the first fault found in the arguments, or nothing when they have none.
std::optional<std::string_view> FileArgumentFault(std::string_view firstArgument,
                                                  std::string_view secondArgument);

// True when both names lead to the same full path under the file system's case rule.
bool NameSameFile(std::string_view a, std::string_view b);
