#include "base/settings.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace {

// The power of 2 that a unit letter stands for; none for any other byte.
std::optional<unsigned> UnitShift(char unit) {
  switch (unit) {
    case 'k':
    case 'K':
      return 10;
    case 'm':
    case 'M':
      return 20;
    case 'g':
    case 'G':
      return 30;
    case 't':
    case 'T':
      return 40;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::uint64_t> ParseSetting(std::string_view text, const SettingRange& range) {
  const char* const end = text.data() + text.size();
  std::uint64_t value = 0;
  // from_chars takes digits alone: no blank, no sign, and a number too large for 64 bits fails.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc()) return std::nullopt;
  if (stop != end) {
    const auto shift = range.byteUnits && stop + 1 == end ? UnitShift(*stop) : std::nullopt;
    if (!shift || value > (range.highest >> *shift)) return std::nullopt;
    value <<= *shift;
  }
  if (value < range.lowest || value > range.highest) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> ReadSetting(const char* name, const SettingRange& range) {
  const char* const text = std::getenv(name);
  if (text == nullptr) return std::nullopt;
  return ParseSetting(text, range);
}
