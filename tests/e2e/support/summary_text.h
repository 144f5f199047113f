// The summary that ends every comparison, built from what a test knows about its inputs: the
// layout written out once here, so that every comparison test can check its summary exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the summary shows of one input besides its line count.
struct SummaryInput {
  std::string argument;  // as typed: the result names are built from it
  std::string fullPath;
  std::string stamp;  // "YYYY/MM/DD HH:MM"
  std::uint64_t size = 0;
};

// The five counts, in the order of the summary's last five lines.
struct SummaryCounts {
  std::uint64_t firstDuplicates = 0, firstDifferences = 0, sameValues = 0, secondDuplicates = 0,
                secondDifferences = 0;
};

// The name of a result file: the marker goes before the extension of the argument's file name.
// On Windows '\' and ':' end a folder part and a double-byte character is never split; on POSIX
// only '/' does.
inline std::string ResultName(std::string_view argument, std::string_view marker) {
#ifdef _WIN32
  constexpr std::string_view kDelimiters = "\\:";
  const auto isLeadByte = [](unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
  };
#else
  constexpr std::string_view kDelimiters = "/";
  const auto isLeadByte = [](unsigned char) { return false; };
#endif
  std::size_t extension = std::string_view::npos;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    if (isLeadByte(static_cast<unsigned char>(argument[i]))) {
      ++i;
    } else if (argument[i] == '.') {
      extension = i;
    } else if (kDelimiters.find(argument[i]) != std::string_view::npos) {
      extension = std::string_view::npos;
    }
  }
  if (extension == std::string_view::npos) extension = argument.size();
  std::string name(argument.substr(0, extension));
  name += marker;
  name += argument.substr(extension);
  return name;
}

inline std::string AlignedRight(const std::string& text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

inline std::string GroupedFigure(std::uint64_t value, std::optional<char> separator) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (separator && i > 0 && (digits.size() - i) % 3 == 0) grouped += *separator;
    grouped += digits[i];
  }
  return grouped;
}

// Each input's line count is the sum of its three counts: every line is a repeat, a difference or
// a same value.
inline std::string SummaryText(const SummaryInput& first, const SummaryInput& second,
                               const SummaryCounts& counts, std::optional<char> separator) {
  const std::uint64_t firstLines =
      counts.firstDuplicates + counts.firstDifferences + counts.sameValues;
  const std::uint64_t secondLines =
      counts.secondDuplicates + counts.secondDifferences + counts.sameValues;
  const std::size_t width =
      std::to_string(firstLines > secondLines ? firstLines : secondLines).size();
  const auto inputLines = [&](const SummaryInput& input, std::uint64_t lines) {
    return input.fullPath + "\r\n" + input.stamp + " " +
           AlignedRight(GroupedFigure(input.size, separator), 13) +
           " (input=" + AlignedRight(std::to_string(lines), width) + ")\r\n";
  };
  const auto countLine = [&](std::string_view label, std::uint64_t count, const SummaryInput& input,
                             std::string_view marker) {
    return std::string(label) + AlignedRight(std::to_string(count), width) + " (" +
           ResultName(input.argument, marker) + ")\r\n";
  };
  return inputLines(first, firstLines) + inputLines(second, secondLines) + "\r\n" +
         countLine(" duplicate = ", counts.firstDuplicates, first, ".duplicate") +
         countLine("difference = ", counts.firstDifferences, first, ".difference") +
         countLine("same value = ", counts.sameValues, first, ".samevalue") +
         countLine(" duplicate = ", counts.secondDuplicates, second, ".duplicate") +
         countLine("difference = ", counts.secondDifferences, second, ".difference");
}
