// Built into both platform layers: it needs nothing of either system.
#include "platform/shown_line.h"

#include <atomic>

#include "platform/platform.h"

namespace platform {
namespace {

constexpr std::size_t kEchoColumns = 2;
std::atomic<std::size_t> gShownColumns{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free);

}  // namespace

void NoteShownLine(std::size_t columns) { gShownColumns.store(columns, std::memory_order_relaxed); }

// A plain loop, which a signal handler may run.
std::size_t FormBlankLine(char* out, std::size_t columns) {
  out[0] = '\r';
  for (std::size_t i = 1; i <= columns; ++i) out[i] = ' ';
  out[1 + columns] = '\r';
  return columns + 2;
}

std::size_t FormInterruptBlank(char (&out)[kInterruptBlankRoom]) {
  const std::size_t shown = gShownColumns.load(std::memory_order_relaxed);
  if (shown == 0) return 0;
  return FormBlankLine(out,
                       shown + kEchoColumns < kWidestBlank ? shown + kEchoColumns : kWidestBlank);
}

}  // namespace platform
