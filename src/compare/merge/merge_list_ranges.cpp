#include "compare/merge/merge_list_ranges.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/line_end.h"
#include "base/worker_pool.h"
#include "compare/merge/classify_lines.h"
#include "compare/merge/classify_ranges_in_order.h"
#include "compare/merge/line_cursor.h"
#include "compare/plan/memory_plan.h"
#include "compare/result_files.h"

// CutListRanges cuts both lists at the same values, found by binary search; the ranges are then
// classified and written in order by ClassifyRangesInOrder.

namespace {

// A range pays for its own buffers and hand-over only when it holds this many lines at least.
constexpr std::size_t kRangeLines = 16384;
// Ranges are cut for about kListRangeBytes of output each (compare/plan/memory_plan.h). They hold
// at least kRangeLines lines, so on lines of a hundred bytes they come out larger, and cut by
// lines they vary: an output may hold eight times that (kListRangeLimit) before it must wait for
// its turn in every file, which then holds up the files' writing for all ranges after it.

// The first line of the list that is not lower than the line of entry.
std::size_t LowerBound(const LineList& list, const LineEntry& entry, std::string_view line) {
  std::size_t low = 0;
  std::size_t high = list.count();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (CompareEntryLines(list.entries[middle], entry, list.line(middle), line) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

using Cut = std::pair<std::size_t, std::size_t>;  // where a range begins in each list

// The binary searches of the cuts go to a thread this many at a time at least: each is some
// two dozen waits for memory, far more than a task costs.
constexpr std::size_t kCutsPiece = 4;

// Cuts at the values of cutsPerList evenly spaced lines of the list, into cuts[1] to
// cuts[cutsPerList - 1], the searches by all threads; a place that falls on no line gives the cut
// at the start.
void FindCuts(const LineList& from, const LineList& first, const LineList& second,
              std::size_t cutsPerList, Cut* cuts) {
  ForEachPiece(cutsPerList, kCutsPiece, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = std::max<std::size_t>(begin, 1); i < end; ++i) {
      const std::size_t at = from.count() * i / cutsPerList;
      if (at == 0 || at >= from.count()) {
        cuts[i] = {0, 0};
        continue;
      }
      const LineEntry& entry = from.entries[at];
      const std::string_view line = from.line(at);
      cuts[i] = {LowerBound(first, entry, line), LowerBound(second, entry, line)};
    }
  });
}

}  // namespace

std::vector<ListRange> CutListRanges(const LineList& first, const LineList& second,
                                     std::size_t threads) {
  const std::size_t lines = first.count() + second.count();
  const std::uint64_t bytes = first.textSize + second.textSize + kLineEnd.size() * lines;
  std::size_t wanted = std::max<std::size_t>(4 * threads, bytes / kListRangeBytes);
  wanted = std::min(wanted, lines / kRangeLines);
  if (threads <= 1 || wanted <= 1) {
    return {ListRange{0, first.count(), 0, second.count()}};
  }
  // The start, the first list's cuts, the end, the second list's cuts.
  std::vector<Cut> cuts(2 * wanted, Cut{0, 0});
  cuts[wanted] = {first.count(), second.count()};
  FindCuts(first, first, second, wanted, cuts.data());
  FindCuts(second, first, second, wanted, cuts.data() + wanted);
  // Both places rise with the value cut at, so the cuts order as their values do.
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<ListRange> ranges;
  for (std::size_t i = 1; i < cuts.size(); ++i) {
    ranges.push_back({cuts[i - 1].first, cuts[i].first, cuts[i - 1].second, cuts[i].second});
  }
  return ranges;
}

std::unique_ptr<RangeSchedule> ScheduleListRanges(const std::vector<ListRange>& ranges,
                                                  const LineList& first, const LineList& second) {
  const std::size_t threads = ThreadCount();
  // The sort's scratch of half an entry for each line of the longer list is gone by now.
  const std::size_t scratch = kEntryBytes / 2 * std::max(first.count(), second.count());
  return std::make_unique<RangeSchedule>(ranges.size(), kListRangeLimit,
                                         ListMergeHeldBytes(scratch, threads), kRangesAhead);
}

void MergeListRanges(ComparisonRun& run, const std::vector<ListRange>& ranges,
                     RangeSchedule& schedule) {
  const std::size_t shared = SharedByBothLists(run.first.lines, run.second.lines);
  ClassifyRangesInOrder(run, schedule, [&](std::size_t index, RangeOutput& output) {
    const ListRange& range = ranges[index];
    LineCursor first = CursorOver(run.first.lines, range.firstBegin, range.firstEnd, shared);
    LineCursor second = CursorOver(run.second.lines, range.secondBegin, range.secondEnd, shared);
    ClassifyLines(first, second, output);
  });
}
