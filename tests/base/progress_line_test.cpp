#include "base/progress_line.h"

#include <gtest/gtest.h>

#include <string>

#include "base/texts.h"
#include "support/shown_bytes.h"

namespace {

std::string LineOf(const ProgressFigures& figures) {
  char line[kProgressLineRoom];
  const std::size_t length = FormatProgressLine(figures, line);
  return std::string(line, length);
}

// Reading and writing runs count each byte twice and show it once; sorting and merging count
// lines.
TEST(ProgressLine, FiguresInThePhasesUnit) {
  static const struct {
    ProgressFigures figures;
    std::string_view phase;
    const char* figuresText;
  } kCases[] = {
      // Below a gigabyte of total, both figures in megabytes, cut (not rounded) to tenths.
      {{ProgressPhase::kReading, 82'980'000, 240'000'000, 414'000'000},
       kProgressReadingText,
       "  41.4 MB / 120.0 MB  34%  207 MB/s"},
      {{ProgressPhase::kReading, 0, 0, 0}, kProgressReadingText, "  0.0 MB / 0.0 MB  100%  0 MB/s"},
      // From a gigabyte of total on, both in gigabytes; the done figure never rounds up to the
      // total, nor the share to 100%.
      {{ProgressPhase::kWritingRuns, 11'999'999'998, 12'000'000'000, 3'998'000'000},
       kProgressWritingRunsText,
       "  5.9 GB / 6.0 GB  99%  1999 MB/s"},
      {{ProgressPhase::kWritingRuns, 2'468'000'000, 2'000'000'000, 2'000'000'000},
       kProgressWritingRunsText,
       "  1.0 GB / 1.0 GB  100%  1000 MB/s"},  // more than the total
      {{ProgressPhase::kSorting, 0, 2'469'134, 0},
       kProgressSortingText,
       "  0 / 2469134 \x8Ds  0%  0 \x8Ds/s"},
      {{ProgressPhase::kMerging, 2'469'133, 2'469'134, 9'876'543},
       kProgressMergingText,
       "  2469133 / 2469134 \x8Ds  99%  9876543 \x8Ds/s"},
      {{ProgressPhase::kMerging, 7, 7, 70},
       kProgressMergingText,
       "  7 / 7 \x8Ds  100%  70 \x8Ds/s"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ShownBytes(LineOf(c.figures)), ShownBytes(std::string(c.phase) + c.figuresText));
  }
}

// The width in columns is the byte length, and it must leave an 80-column console's last column
// free, or the console would wrap the line and the next redraw would start a row too low.
TEST(ProgressLine, StaysWithinTheRoomWhateverTheFigures) {
  const std::uint64_t most = ~std::uint64_t{0};
  for (const ProgressPhase phase : {ProgressPhase::kReading, ProgressPhase::kSorting,
                                    ProgressPhase::kWritingRuns, ProgressPhase::kMerging}) {
    const std::string line = LineOf({phase, most - 1, most, most});
    EXPECT_LT(line.size(), kProgressLineRoom) << ShownBytes(line);
    EXPECT_NE(line.find("  99%"), std::string::npos) << ShownBytes(line);
  }
  // A real large run: 10 TB at 5 GB/s, and a trillion lines at a hundred million a second.
  EXPECT_EQ(ShownBytes(LineOf({ProgressPhase::kWritingRuns, 18'000'000'000'000, 20'000'000'000'000,
                               10'000'000'000})),
            ShownBytes(std::string(kProgressWritingRunsText) +
                       "  9000.0 GB / 10000.0 GB  90%  5000 MB/s"));
  EXPECT_EQ(ShownBytes(
                LineOf({ProgressPhase::kSorting, 999'999'999'999, 1'000'000'000'000, 100'000'000})),
            ShownBytes(std::string(kProgressSortingText) +
                       "  999999999999 / 1000000000000 \x8Ds  99%  100000000 \x8Ds/s"));
}

// A window narrower than the line gets its head: never half of a double-byte character, and no
// blank at the end, which the redraw's padding would be taken for.
TEST(ProgressLine, CutToTheColumnsOfTheWindow) {
  const std::string line = std::string(kProgressSortingText) + "  1442241 / 3000000 \x8Ds  48%";
  static const struct {
    std::size_t columns;
    std::string_view kept;  // after the phase's name
  } kCases[] = {
      {200, "  1442241 / 3000000 \x8Ds  48%"},
      {35, "  1442241 / 3000000 \x8Ds  48%"},  // exactly as wide
      {34, "  1442241 / 3000000 \x8Ds  48"},
      {32, "  1442241 / 3000000 \x8Ds"},  // the blanks before the cut go
      {29, "  1442241 / 3000000"},        // 行 does not fit whole
      {28, "  1442241 / 3000000"},
      {10, ""},
  };
  for (const auto& c : kCases) {
    const std::size_t kept = CutProgressLine(line.data(), line.size(), c.columns);
    EXPECT_EQ(ShownBytes(line.substr(0, kept)),
              ShownBytes(std::string(kProgressSortingText) + std::string(c.kept)))
        << c.columns << " columns";
  }
  // Inside the name: the characters that fit whole, two columns each.
  EXPECT_EQ(CutProgressLine(line.data(), line.size(), 5), 4u);
  EXPECT_EQ(CutProgressLine(line.data(), line.size(), 1), 0u);
  EXPECT_EQ(CutProgressLine(line.data(), line.size(), 0), 0u);
}

}  // namespace
