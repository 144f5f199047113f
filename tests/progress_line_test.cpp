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

TEST(ProgressLine, FiguresInTheTotalsUnitCutToTenths) {
  static const struct {
    ProgressFigures figures;
    std::string_view phase;
    const char* figuresText;
  } kCases[] = {
      // Below a gigabyte of total, both figures in megabytes.
      {{ProgressPhase::kReading, 41'490'000, 120'000'000, 200'000},
       kProgressReadingText,
       "  41.4 MB / 120.0 MB  34%  207 MB/s"},
      {{ProgressPhase::kSorting, 0, 999'999'999, 0},
       kProgressSortingText,
       "  0.0 MB / 999.9 MB  0%  0 MB/s"},
      // From a gigabyte of total on, both in gigabytes; the done figure never rounds up to the
      // total.
      {{ProgressPhase::kMerging, 5'999'999'999, 6'000'000'000, 3'000'000},
       kProgressMergingText,
       "  5.9 GB / 6.0 GB  99%  1999 MB/s"},
      {{ProgressPhase::kWritingRuns, 1'234'000'000, 1'000'000'000, 1'000'000},
       kProgressWritingRunsText,
       "  1.0 GB / 1.0 GB  100%  1000 MB/s"},  // more than the total
      {{ProgressPhase::kReading, 0, 0, 5}, kProgressReadingText, "  0.0 MB / 0.0 MB  100%  0 MB/s"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ShownBytes(LineOf(c.figures)), ShownBytes(std::string(c.phase) + c.figuresText));
  }
}

// The width in columns is the byte length, and it must leave an 80-column console's last column
// free, or the console would wrap the line and the next redraw would start a row too low.
TEST(ProgressLine, StaysWithinTheRoomWhateverTheFigures) {
  const ProgressFigures longest{ProgressPhase::kWritingRuns, ~std::uint64_t{0} - 1,
                                ~std::uint64_t{0}, 1};
  const std::string line = LineOf(longest);
  EXPECT_LT(line.size(), kProgressLineRoom);
  EXPECT_EQ(line.substr(0, kProgressWritingRunsText.size()), kProgressWritingRunsText);
  // A real large run: 10 TB at 5 GB/s.
  const std::string large =
      LineOf({ProgressPhase::kWritingRuns, 9'000'000'000'000, 10'000'000'000'000, 1'800'000'000});
  EXPECT_EQ(ShownBytes(large), ShownBytes(std::string(kProgressWritingRunsText) +
                                          "  9000.0 GB / 10000.0 GB  90%  5000 MB/s"));
}

}  // namespace
