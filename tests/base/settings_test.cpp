/*
 * Runs ParseSetting over a table in which each row pairs a text and a range with the value it must
 * give, or with nullopt where the text must be refused. One loop checks every row, so a new case
 * needs only a new row.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace {

constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
// The third field lets a unit letter follow the digits. The other two ranges leave it out, so
// there a unit makes the text no setting.
constexpr SettingRange kBytes{1, kMost, true};
constexpr SettingRange kThreads{1, 256};
constexpr SettingRange kDelay{0, 999'999'999};

struct SettingCase {
  std::string_view text;
  SettingRange range;
  std::optional<std::uint64_t> value;
};

// One rule for every setting: digits within the range, a unit only for byte counts; anything
// else is no setting.
TEST(SettingsTest, NumbersFollowOneRule) {
  // The T rows sit on both sides of the overflow: 16777215 is 2^24 - 1, and shifted by 40 bits it
  // still fits, while 16777216 would give 2^64, one more than kMost.
  static const SettingCase kCases[] = {
      {"4096", kBytes, 4096},
      {"2G", kBytes, std::uint64_t{2} << 30},
      {"3k", kBytes, 3 << 10},
      {"1t", kBytes, std::uint64_t{1} << 40},
      {"16777215T", kBytes, std::uint64_t{16777215} << 40},  // the largest count of T in 64 bits
      {"16777216T", kBytes, std::nullopt},
      {"18446744073709551615", kBytes, kMost},
      {"18446744073709551616", kBytes, std::nullopt},
      {"0", kBytes, std::nullopt},
      {"0K", kBytes, std::nullopt},
      {"-1", kBytes, std::nullopt},
      {"+1", kBytes, std::nullopt},
      {" 1", kBytes, std::nullopt},
      {"1 ", kBytes, std::nullopt},
      {"abc", kBytes, std::nullopt},
      {"", kBytes, std::nullopt},
      {"10X", kBytes, std::nullopt},
      {"10KB", kBytes, std::nullopt},
      {"K", kBytes, std::nullopt},
      {"8", kThreads, 8},
      {"256", kThreads, 256},
      {"257", kThreads, std::nullopt},
      {"0", kThreads, std::nullopt},
      {"-1", kThreads, std::nullopt},
      {"2K", kThreads, std::nullopt},
      {"0", kDelay, 0},
      {"999999999", kDelay, 999'999'999},
      {"1000000000", kDelay, std::nullopt},
      {"", kDelay, std::nullopt},
  };
  for (const SettingCase& c : kCases) {
    EXPECT_EQ(ParseSetting(c.text, c.range), c.value)
        << "\"" << c.text << "\" in " << c.range.lowest << " to " << c.range.highest;
  }
}

}  // namespace
