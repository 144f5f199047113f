// The settings that tests and benchmarks give the program in LINEMATE_... environment variables,
// all numbers read by one rule: decimal digits alone (a count of bytes may end in K, M, G or T,
// powers of 1024, either case), within the setting's range. Any other value (empty, a sign, a
// blank, another letter, a number out of the range) counts as no setting at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct SettingRange {
  std::uint64_t lowest;
  std::uint64_t highest;
  bool byteUnits = false;  // the number may end in K, M, G or T
};

// The number that text gives under the rule, or none.
std::optional<std::uint64_t> ParseSetting(std::string_view text, const SettingRange& range);

// The number that the named environment variable gives, or none where it is unset or gives none.
std::optional<std::uint64_t> ReadSetting(const char* name, const SettingRange& range);
