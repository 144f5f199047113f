// The pieces of the comparison summary that are pure formatting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

// The column width of all seven figures: the digits of the larger of the two line counts.
std::size_t CountWidth(std::uint64_t firstLineCount, std::uint64_t secondLineCount);

// Spaces in front of text up to width; a text of width or more stays whole.
std::string RightAligned(std::string_view text, std::size_t width);

// The size figure right-aligned in its field, its digits grouped by three from the right where
// there is a separator. The separator is one character whatever its bytes
// (a narrow no-break space takes three in UTF-8), so it counts as one column.
std::string SizeField(std::uint64_t size, std::string_view separator);

// "YYYY/MM/DD HH:MM": always 16 characters, seconds dropped.
std::string TimeStampText(const platform::LocalStamp& stamp);

// The size field is as wide as 2,147,483,647 with separators; a larger size widens it.
inline constexpr std::size_t kSizeFieldWidth = 13;
