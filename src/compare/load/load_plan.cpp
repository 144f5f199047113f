#include "compare/load/load_plan.h"

#include <algorithm>
#include <array>
#include <memory>

#include "base/worker_pool.h"
#include "compare/lines/line_ends.h"
#include "compare/lines/line_entry.h"
#include "compare/plan/memory_plan.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t kSampleBytes = 64 << 10;
// What a sample without any line end stands for: lines at least this long.
constexpr double kLongestSampled = 3.0 * kSampleBytes;
// Where nothing can be sampled: about as dense as short lines of IDs.
constexpr double kUnknownLineBytes = 16;

// The bytes a line takes on average in the file, from samples at its start, middle and end.
double EstimateLineBytes(std::string_view name, std::uint64_t size) {
  platform::InputFile file;
  if (size == 0 || platform::OpenInputFile(name, file)) return kUnknownLineBytes;
  const auto sample = std::make_unique_for_overwrite<char[]>(kSampleBytes);
  const std::array<std::uint64_t, 3> offsets = {0, size / 2,
                                                size > kSampleBytes ? size - kSampleBytes : 0};
  std::uint64_t bytes = 0;
  std::uint64_t ends = 0;
  for (const std::uint64_t offset : offsets) {
    std::size_t got = 0;
    if (platform::ReadInputPiece(file, offset, std::span<char>(sample.get(), kSampleBytes), got)) {
      break;
    }
    for (const char* p = sample.get(); p < sample.get() + got; ++p) {
      if (IsLineEnd(p, sample.get() + got)) ++ends;
    }
    bytes += got;
    if (size <= kSampleBytes) break;  // one sample holds it all
  }
  platform::CloseInputFile(file);
  if (bytes == 0) return kUnknownLineBytes;
  if (ends == 0) return std::max(kLongestSampled, static_cast<double>(bytes));
  return static_cast<double>(bytes) / static_cast<double>(ends);
}

// The lines an input of this size holds, judged from its bytes a line.
double EstimateLines(std::uint64_t size, double lineBytes) {
  return static_cast<double>(size) / lineBytes + 1;
}

}  // namespace

LoadPlan PlanLoad(std::string_view firstName, std::uint64_t firstSize, std::string_view secondName,
                  std::uint64_t secondSize, std::uint64_t budget) {
  const double firstLineBytes = EstimateLineBytes(firstName, firstSize);
  const double secondLineBytes = EstimateLineBytes(secondName, secondSize);
  LoadPlan plan;
  const double firstLines = EstimateLines(firstSize, firstLineBytes);
  const double secondLines = EstimateLines(secondSize, secondLineBytes);
  const double need = InMemoryNeed(firstSize, firstLines, secondSize, secondLines, ThreadCount());
  plan.inMemory = firstSize <= kLargestText && secondSize <= kLargestText &&
                  need <= static_cast<double>(budget);
  if (plan.inMemory) {
    // The second scratch, for the list with fewer lines, as the first serves the one with more.
    const double secondScratch = kEntryBytes / 2 * std::min(firstLines, secondLines);
    plan.sortsSideBySide = ThreadCount() > 1 && need + secondScratch <= static_cast<double>(budget);
    return plan;
  }
  const std::uint64_t room = PieceRoom(budget, ThreadCount());
  plan.pieces[0] = PlanPieces(firstLineBytes, room);
  plan.pieces[1] = PlanPieces(secondLineBytes, room);
  plan.mergeMemory = std::max<std::uint64_t>(room, kRunPage);
  return plan;
}
