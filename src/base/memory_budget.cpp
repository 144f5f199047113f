#include "base/memory_budget.h"

#include <cstdlib>
#include <limits>

#include "platform/platform.h"

std::optional<std::uint64_t> ParseByteCount(std::string_view text) {
  std::uint64_t value = 0;
  std::size_t at = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    const unsigned digit = static_cast<unsigned>(text[at] - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (at == 0) return std::nullopt;
  unsigned shift = 0;
  if (at + 1 == text.size()) {
    switch (text[at]) {
      case 'k':
      case 'K':
        shift = 10;
        break;
      case 'm':
      case 'M':
        shift = 20;
        break;
      case 'g':
      case 'G':
        shift = 30;
        break;
      case 't':
      case 'T':
        shift = 40;
        break;
      default:
        return std::nullopt;
    }
  } else if (at != text.size()) {
    return std::nullopt;
  }
  if (value == 0 || value > (std::numeric_limits<std::uint64_t>::max() >> shift))
    return std::nullopt;
  return value << shift;
}

std::uint64_t MemoryBudget() {
  if (const char* setting = std::getenv("LINEMATE_MEMORY")) {
    if (const auto bytes = ParseByteCount(setting)) return *bytes;
  }
  return platform::UsableMemory();
}
