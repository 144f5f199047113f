// The tests of the two file arguments that come before anything is read.
#pragma once

#include <optional>
#include <string_view>

// The message of the first argument test that fails, or nothing when all pass.
std::optional<std::string_view> FailedArgumentTest(std::string_view firstArgument,
                                                   std::string_view secondArgument);

// True when both names lead to the same full path under the file system's case rule.
bool NameSameFile(std::string_view a, std::string_view b);
