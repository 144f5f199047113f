#include "base/progress_line.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/texts.h"

namespace {

std::string_view PhaseName(ProgressPhase phase) {
  switch (phase) {
    case ProgressPhase::kReading:
      return kProgressReadingText;
    case ProgressPhase::kSorting:
      return kProgressSortingText;
    case ProgressPhase::kWritingRuns:
      return kProgressWritingRunsText;
    case ProgressPhase::kMerging:
      return kProgressMergingText;
  }
  return kProgressReadingText;
}

constexpr std::uint64_t kMegabyte = 1000 * 1000;
constexpr std::uint64_t kGigabyte = 1000 * kMegabyte;

}  // namespace

std::size_t FormatProgressLine(const ProgressFigures& figures, char* out) {
  const std::string_view name = PhaseName(figures.phase);
  std::memcpy(out, name.data(), name.size());
  // A file that grew while it was read can give more bytes than it had.
  const std::uint64_t done = figures.done < figures.total ? figures.done : figures.total;
  const std::uint64_t percent = figures.total == 0 ? 100 : done * 100 / figures.total;
  // Both in one unit, cut (not rounded) to tenths, so that the line never shows the whole total
  // before it is done.
  const bool inGigabytes = figures.total >= kGigabyte;
  const std::uint64_t tenth = (inGigabytes ? kGigabyte : kMegabyte) / 10;
  const char* const unit = inGigabytes ? "GB" : "MB";
  const auto tenthsDone = static_cast<unsigned long long>(done / tenth);
  const auto tenthsTotal = static_cast<unsigned long long>(figures.total / tenth);
  // Bytes a microsecond are megabytes a second.
  const auto rate = static_cast<unsigned long long>(
      figures.elapsedMicroseconds > 0
          ? done / static_cast<std::uint64_t>(figures.elapsedMicroseconds)
          : 0);
  const int length = std::snprintf(
      out + name.size(), kProgressLineRoom - name.size(),
      "  %llu.%llu %s / %llu.%llu %s  %llu%%  %llu MB/s", tenthsDone / 10, tenthsDone % 10, unit,
      tenthsTotal / 10, tenthsTotal % 10, unit, static_cast<unsigned long long>(percent), rate);
  // Figures too large for the room are cut off; the room ends with the terminating zero.
  const std::size_t tail = length < 0 ? 0 : static_cast<std::size_t>(length);
  const std::size_t room = kProgressLineRoom - name.size() - 1;
  return name.size() + (tail < room ? tail : room);
}
