#include "base/progress_line.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/texts.h"

namespace {

// How a phase shows its count (see ProgressPhase): in lines or in bytes, and each unit once,
// where it was counted countsEach times (reading and writing runs count a byte twice).
struct PhaseLook {
  std::string_view name;
  bool countsLines;
  std::uint64_t countsEach;
};

PhaseLook LookOf(ProgressPhase phase) {
  switch (phase) {
    case ProgressPhase::kReading:
      return {kProgressReadingText, false, 2};
    case ProgressPhase::kSorting:
      return {kProgressSortingText, true, 1};
    case ProgressPhase::kWritingRuns:
      return {kProgressWritingRunsText, false, 2};
    case ProgressPhase::kMerging:
      return {kProgressMergingText, true, 1};
  }
  return {kProgressReadingText, false, 2};
}

constexpr std::uint64_t kMegabyte = 1000 * 1000;
constexpr std::uint64_t kGigabyte = 1000 * kMegabyte;

// The share done in whole percent, cut (not rounded): 100 only once all is done.
std::uint64_t PercentDone(std::uint64_t done, std::uint64_t total) {
  if (done >= total) return 100;
  constexpr std::uint64_t kLargestExact = ~std::uint64_t{0} / 100;
  const std::uint64_t percent = total <= kLargestExact ? done * 100 / total : done / (total / 100);
  return percent < 99 ? percent : 99;
}

// "  41.4 MB / 120.0 MB", both in the total's unit and cut to tenths, so that the line never
// shows the whole total before it is done.
int FormatBytes(std::uint64_t done, std::uint64_t total, char* out, std::size_t room) {
  const bool inGigabytes = total >= kGigabyte;
  const std::uint64_t tenth = (inGigabytes ? kGigabyte : kMegabyte) / 10;
  const char* const unit = inGigabytes ? "GB" : "MB";
  const auto tenthsDone = static_cast<unsigned long long>(done / tenth);
  const auto tenthsTotal = static_cast<unsigned long long>(total / tenth);
  return std::snprintf(out, room, "  %llu.%llu %s / %llu.%llu %s", tenthsDone / 10, tenthsDone % 10,
                       unit, tenthsTotal / 10, tenthsTotal % 10, unit);
}

}  // namespace

std::size_t FormatProgressLine(const ProgressFigures& figures, char* out) {
  const PhaseLook look = LookOf(figures.phase);
  const std::string_view name = look.name;
  std::memcpy(out, name.data(), name.size());
  std::size_t length = name.size();
  // Appends what snprintf wrote, as far as the room takes it; the room ends with the
  // terminating zero.
  const auto append = [&length](int written) {
    const std::size_t room = kProgressLineRoom - length - 1;
    const std::size_t tail = written < 0 ? 0 : static_cast<std::size_t>(written);
    length += tail < room ? tail : room;
  };
  const std::uint64_t total = figures.total / look.countsEach;
  // A file that grew while it was read can give more bytes than it had.
  const std::uint64_t done = figures.done < figures.total ? figures.done / look.countsEach : total;
  const auto percent = static_cast<unsigned long long>(PercentDone(figures.done, figures.total));
  const auto rate = static_cast<unsigned long long>(figures.perSecond / look.countsEach);
  const std::size_t room = kProgressLineRoom - length;
  if (look.countsLines) {
    append(std::snprintf(
        out + length, room, "  %llu / %llu %.*s  %llu%%  %llu %.*s/s",
        static_cast<unsigned long long>(done), static_cast<unsigned long long>(total),
        static_cast<int>(kProgressLinesText.size()), kProgressLinesText.data(), percent, rate,
        static_cast<int>(kProgressLinesText.size()), kProgressLinesText.data()));
  } else {
    append(FormatBytes(done, total, out + length, room));
    append(std::snprintf(out + length, kProgressLineRoom - length, "  %llu%%  %llu MB/s", percent,
                         rate / kMegabyte));
  }
  return length;
}

std::size_t CutProgressLine(const char* line, std::size_t length, std::size_t columns) {
  if (length <= columns) return length;
  // The line's texts are Shift_JIS whatever the locale, so the lead bytes are Shift_JIS's; each
  // double-byte character is a full-width one, two columns wide, and every other byte one.
  const auto isLeadByte = [](char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
  };
  std::size_t cut = 0;
  while (cut < length) {
    const std::size_t step = isLeadByte(line[cut]) ? 2 : 1;
    if (cut + step > columns) break;
    cut += step;
  }
  while (cut > 0 && line[cut - 1] == ' ') --cut;
  return cut;
}
