// The line end that the program writes, on standard output and in every result file.
#pragma once

#include <string_view>

inline constexpr std::string_view kLineEnd = "\r\n";
