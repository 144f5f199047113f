/*
 * Formats the summary's figures as text, padding by bytes except in SizeField, where a separator
 * of several bytes still counts as one column.
 */
#include "report/summary_format.h"

#include <cstdio>

std::size_t CountWidth(std::uint64_t firstLineCount, std::uint64_t secondLineCount) {
  return std::to_string(firstLineCount > secondLineCount ? firstLineCount : secondLineCount).size();
}

std::string RightAligned(std::string_view text, std::size_t width) {
  // Compared first, because the unsigned difference would wrap for a text longer than width.
  std::string aligned(text.size() < width ? width - text.size() : 0, ' ');
  aligned.append(text);
  return aligned;
}

namespace {

std::string GroupedDigits(std::uint64_t value, std::string_view separator) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // 123456 gets one separator, at i = 3; i > 0 keeps another from its front.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.append(separator);
    grouped.push_back(digits[i]);
  }
  return grouped;
}

}  // namespace

std::string SizeField(std::uint64_t size, std::string_view separator) {
  const std::string digits = std::to_string(size);
  // 1234567 takes (7 - 1) / 3 = 2 separators, so 9 columns and 4 spaces.
  const std::size_t separators = separator.empty() ? 0 : (digits.size() - 1) / 3;
  const std::size_t columns = digits.size() + separators;
  std::string field(columns < kSizeFieldWidth ? kSizeFieldWidth - columns : 0, ' ');
  field.append(GroupedDigits(size, separator));
  return field;
}

std::string TimeStampText(const platform::LocalStamp& stamp) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", stamp.year, stamp.month, stamp.day,
                stamp.hour, stamp.minute);
  return text;
}
