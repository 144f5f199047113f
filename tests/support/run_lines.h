// Lines for the tests of sorted runs: blocks far smaller than the program's, and sorted lines
// around their size, to be written into runs and read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "compare/lines/line_list.h"
#include "support/loaded_list.h"

inline constexpr std::size_t kSmallBlock = 512;

// Sorted lines around the block size: empty ones, lines that fill a block to the byte, lines of
// several blocks, and lines whose common head is longer than a block's key.
inline std::vector<std::string> LinesAroundTheBlockSize(unsigned seed, int count) {
  std::mt19937 generator(seed);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    switch (generator() % 40) {
      case 0:
        lines.emplace_back();
        break;
      case 1: {
        const std::size_t sizes[] = {kSmallBlock - 2, kSmallBlock - 1, kSmallBlock, kSmallBlock + 1,
                                     3 * kSmallBlock + 17};
        lines.emplace_back(sizes[generator() % 5], static_cast<char>('k' + generator() % 3));
        break;
      }
      default:
        lines.push_back("2025-06-14T03:14:15.123456 10.0.0.1 GET/" +
                        std::to_string(generator() % 5000));
    }
  }
  return SortedByTheProgram(lines);
}

inline LineList ListOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return SplitList(text);
}

// Every line start of the lines as a run holds them, and the run's size last.
inline std::vector<std::uint64_t> LineStarts(const std::vector<std::string>& lines) {
  std::vector<std::uint64_t> starts{0};
  for (const std::string& line : lines) starts.push_back(starts.back() + line.size() + 1);
  return starts;
}
