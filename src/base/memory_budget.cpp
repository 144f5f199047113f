/*
 * Lets a setting override the memory that the system reports.
 */
#include "base/memory_budget.h"

#include <limits>

#include "base/settings.h"
#include "platform/platform.h"

std::uint64_t MemoryBudget() {
  constexpr SettingRange kBytes{1, std::numeric_limits<std::uint64_t>::max(), true};
  // A setting of 0 lies below the range, so the system's figure is used.
  if (const auto bytes = ReadSetting("LINEMATE_MEMORY", kBytes)) return *bytes;
  return platform::UsableMemory();
}
