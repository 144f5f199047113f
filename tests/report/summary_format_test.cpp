/*
 * Checks the helpers that lay out the summary's text: a width for two counts, right alignment,
 * grouped size figures and time stamps. Fixed values go through one helper at a time and the
 * results are compared whole, so a missing or extra space fails as surely as a wrong digit. The
 * tests share no state and can run in any order.
 */
#include "report/summary_format.h"

#include <gtest/gtest.h>

#include "support/shown_bytes.h"

namespace {

// Zero still takes one digit, so 0 and 0 give 1. 4294967296 no longer fits 32 bits: cut to them it
// would become 0 and give width 1, not 10.
TEST(SummaryFormat, CountWidthIsTheDigitsOfTheLargerLineCount) {
  static const struct {
    std::uint64_t first, second;
    std::size_t width;
  } kCases[] = {{5, 12, 2}, {120, 5, 3},           {7, 3, 1}, {0, 0, 1}, {0, 9, 1},
                {10, 0, 2}, {4294967296ull, 1, 10}};
  for (const auto& c : kCases) {
    EXPECT_EQ(CountWidth(c.first, c.second), c.width) << c.first << " and " << c.second;
  }
}

TEST(SummaryFormat, RightAlignmentPadsButNeverCuts) {
  EXPECT_EQ(RightAligned("5", 2), " 5");
  EXPECT_EQ(RightAligned("12", 2), "12");
  EXPECT_EQ(RightAligned("120", 2), "120");
  EXPECT_EQ(RightAligned("0", 13), "            0");
  EXPECT_EQ(RightAligned("", 0), "");
}

// The field is 13 columns, just filled by 2,147,483,647. Padding must count columns, not bytes:
// 1234567 with the three-byte separator is 13 bytes but 9 columns, so four spaces still go before
// it.
TEST(SummaryFormat, SizeFigureGroupsByThreeWithTheSeparator) {
  static const struct {
    std::uint64_t value;
    const char* separator;
    const char* field;  // right-aligned to the size field
  } kCases[] = {
      {0, ",", "            0"},
      {31, ",", "           31"},
      {999, ",", "          999"},
      {1000, ",", "        1,000"},
      {1234567, ",", "    1,234,567"},
      {1234567, "", "      1234567"},
      {1234567, ".", "    1.234.567"},
      {2147483647, ",", "2,147,483,647"},
      {2147483648ull, ",", "2,147,483,648"},
      {12345678901ull, ",", "12,345,678,901"},  // wider than the field, never cut
      // A narrow no-break space in UTF-8: three bytes, one column.
      {1234567, "\xE2\x80\xAF",
       "    1\xE2\x80\xAF"
       "234\xE2\x80\xAF"
       "567"},
      {2147483647, "\xE2\x80\xAF",
       "2\xE2\x80\xAF"
       "147\xE2\x80\xAF"
       "483\xE2\x80\xAF"
       "647"},
      {999, "\xE2\x80\xAF", "          999"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ShownBytes(SizeField(c.value, c.separator)), ShownBytes(c.field)) << c.value;
  }
}

// Seconds are dropped, not rounded: 23:59:58 stays 23:59.
TEST(SummaryFormat, TimeStampIsSixteenCharactersWithoutSeconds) {
  EXPECT_EQ(TimeStampText({2004, 5, 6, 7, 8, 58}), "2004/05/06 07:08");
  EXPECT_EQ(TimeStampText({2107, 12, 31, 23, 59, 58}), "2107/12/31 23:59");
  EXPECT_EQ(TimeStampText({1980, 1, 1, 0, 0, 0}), "1980/01/01 00:00");
}

}  // namespace
